// The date-time texts of the time clock: RFC 3339 instants, read strictly and
// written in UTC with the offset "+00:00".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/time_text.hpp"

namespace pos::staff {

using Instant = std::chrono::system_clock::time_point;

// The one RFC 3339 reader of the system, with its four failure messages.
using pos::parse_rfc3339;

// The database's own date-time form "YYYY-MM-DD HH:MM:SS", taken as UTC; none
// for anything else.
std::optional<Instant> parse_sql_date_time(std::string_view text);

// RFC 3339 in UTC with "+00:00" and a fraction only when it is not zero.
std::string write_rfc3339_utc(Instant at);

// Differences of instants that may lie centuries apart, where the clock's own
// nanosecond difference would overflow: `to` - `from` in hours, and in whole
// seconds rounded down.
double hours_between(Instant from, Instant to);
std::int64_t whole_seconds_between(Instant from, Instant to);

}  // namespace pos::staff
