// The bot's summaries of paid sales: today, yesterday and the last N days.
// Each answers a text in the chat's language; a failure becomes a "⚠️" line.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "notifications/bot_labels.hpp"

namespace pos::notifications {

// `now` gives the local date of the title; the figures follow the database's
// own clock.
std::string today_report(db::Database& db, BotLanguage lang,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
std::string yesterday_report(db::Database& db, BotLanguage lang,
                             std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
std::string period_report(db::Database& db, std::int32_t days, BotLanguage lang);

}  // namespace pos::notifications
