// Reading the RFC 3339 time texts that lock-out rows and settings hold.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace pos::accounts {

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)"; a blank or a lower-case
// "t" may stand for the "T", and "z" for "Z". None for anything else: the
// system's one reader (base/time_text.hpp) without its failure message.
std::optional<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text);

// Whole seconds from `now` until `until`, rounded toward zero; 0 when past.
std::int64_t whole_seconds_until(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point until);

}  // namespace pos::accounts
