// Time stamps as the system writes them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos {

// UTC as RFC 3339 with the offset "+00:00" and only as many fraction digits
// as the value needs: none, 3, 6 or 9 ("2026-12-17T19:30:05.25+00:00" is
// written "2026-12-17T19:30:05.250+00:00").
std::string rfc3339_utc(std::chrono::system_clock::time_point at);
std::string rfc3339_utc_now();

// Reads "YYYY-MM-DD(T|t| )HH:MM:SS[.fraction](Z|z|+hh:mm|-hh:mm)" as an instant.
// Fraction digits beyond nanoseconds are read and dropped. A failure carries one
// of four messages: "input contains invalid characters" (a character that
// cannot stand where it stands), "premature end of input" (the text stops
// early), "trailing input" (characters after a complete date-time) and "input
// is out of range" (a field beyond its bounds, a day the month does not have,
// a leap second, or an instant outside what the clock can represent).
Result<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text);

}  // namespace pos
