// The daily alert budget: how many unread owner alerts of the last day are
// put in front of the owner at once, ranked so that high severity and first
// occurrences come before repeats.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/alert_records.hpp"

namespace pos::staff {

inline constexpr std::int64_t kDefaultAlertBudget = 3;

// "YYYY-MM-DD HH:MM:SS" in UTC, the form CURRENT_TIMESTAMP columns hold, so
// that a bound compares with them as text in time order.
std::string sql_timestamp_text(std::chrono::system_clock::time_point at);

// The setting "alert_daily_budget" clamped to 1..10; 3 when it is missing,
// unreadable or no plain decimal integer. Never fails.
std::int64_t read_alert_budget(db::Database& db);
// Refuses a value outside 1..10; answers the value stored.
Result<std::int64_t> write_alert_budget(db::Database& db, std::int64_t value);

// The unread alerts of the day before `now`, best first, at most the budget.
Result<std::vector<RankedAlert>> rank_alerts_under_budget(db::Database& db, std::chrono::system_clock::time_point now);
// The same at the current time; what the morning brief calls.
Result<std::vector<RankedAlert>> rank_alerts_under_budget(db::Database& db);

}  // namespace pos::staff
