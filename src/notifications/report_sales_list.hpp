// The paid sales of a period, eight a page, filtered by payment method, and
// the lines of one sale.
#pragma once

#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "json/value.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {

// filter: 'c' cash, 'd' card, 'r' credit, any other letter every method (the
// letter is kept in every callback). Days 0 is all time.
ReportReply sales_list_page(db::Database& db, char filter, std::int32_t days, std::uint64_t page, BotLanguage lang);
std::string sale_items_report(db::Database& db, std::int64_t sale_id, BotLanguage lang);
// The receipt button only when the chat may download documents; then the
// back-to-menu button.
json::Value sale_items_keyboard(std::int64_t sale_id, bool download_pdfs, BotLanguage lang);

}  // namespace pos::notifications
