// Who owes the shop money on a customer credit account, and what happened on
// one account.
#pragma once

#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "json/value.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {

// The header counts and sums every active account with a positive balance;
// the 15 largest are listed, each with its button.
ReportReply build_credit_overview(db::Database& db, BotLanguage lang);
std::string build_credit_history(db::Database& db, std::int64_t account_id, BotLanguage lang);
json::Value credit_history_keyboard(BotLanguage lang);

}  // namespace pos::notifications
