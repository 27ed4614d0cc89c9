// The time reference of the waste figures. Windows are counted back from the
// program's clock, written as SQLite writes UTC ("2026-03-01 10:00:00"), so
// they compare like with like with the recording times the database stamped.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pos::stock {

// `at` in UTC as "%Y-%m-%d %H:%M:%S", whole seconds.
std::string sqlite_utc_text(std::chrono::system_clock::time_point at);

// The window in days held to 1..3650 and the expiry horizon to 1..365.
std::int64_t clamp_window_days(std::int64_t days);
std::int64_t clamp_horizon_days(std::int64_t days);

// Date modifiers: "-30 days", "+7 days".
std::string days_back(std::int64_t days);
std::string days_ahead(std::int64_t days);

}  // namespace pos::stock
