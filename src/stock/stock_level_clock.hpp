// Time texts of the stock-level views. Every window here is UTC, like the
// sale times and expiry days it is compared with.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::stock {

// "%Y-%m-%d %H:%M:%S" in UTC, the form of SQLite's datetime('now').
std::string utc_sql_time(std::chrono::system_clock::time_point at);

// The dead-stock cut-off: `now` less `days` whole days, as utc_sql_time.
// A threshold whose cut-off falls outside the years 1 to 9999 is refused
// with "Dead-stock threshold is out of range".
Result<std::string> dead_stock_cutoff(std::chrono::system_clock::time_point now, std::int64_t days);

// A stored sale time read as UTC: "YYYY-MM-DD HH:MM:SS" or with "T" between
// date and time, optional fractional seconds and an optional "Z" or
// "+HH:MM"/"-HH:MM" offset. None for any other text.
std::optional<std::chrono::system_clock::time_point> parse_sale_time(std::string_view text);

}  // namespace pos::stock
