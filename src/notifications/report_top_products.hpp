// The products of paid sales ranked by revenue: a short text of the ten best,
// and a paged list of ten a page with period, paging, PDF and menu buttons.
#pragma once

#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {

// Days 0 is all time.
std::string top_products_text(db::Database& db, std::int32_t days, BotLanguage lang);
ReportReply top_products_page(db::Database& db, std::int32_t days, std::uint64_t page, BotLanguage lang);

}  // namespace pos::notifications
