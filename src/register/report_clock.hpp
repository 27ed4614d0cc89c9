// The times a report stamps and the bounds of its sales window. Sales carry
// UTC times, so the window is compared in UTC: its end is the UTC now and a
// shift's opening time without an offset counts as the shop's local time.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace pos::register_shifts {

// "%Y-%m-%d %H:%M:%S" in the local zone (the process's TZ).
std::string local_time_text(std::chrono::system_clock::time_point at);
// "%Y-%m-%d %H:%M:%S" in UTC.
std::string utc_time_text(std::chrono::system_clock::time_point at);
// The window start for a shift opened at `opened_at`: a bare date-time
// ("YYYY-MM-DD[ T]HH:MM[:SS[.fff]]" or a plain date) is local time and comes
// back as UTC text; a text with "Z" or an offset, or one that is not a time
// at all, comes back unchanged for SQLite's datetime() to read (or refuse,
// which matches no sale).
std::string window_start_utc(std::string_view opened_at);

}  // namespace pos::register_shifts
