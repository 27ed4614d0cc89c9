// The two stamps an install writes into a catalogue's meta row.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace pos::catalogs {

// SHA-256 of the package text exactly as received, as 64 lower-case
// hexadecimal digits.
std::string sha256_hex(std::string_view text);

// RFC 3339 in UTC with the offset "+00:00"; fractional seconds left out when
// zero, else with 3, 6 or 9 digits, the fewest that hold the time exactly.
std::string format_installed_at(std::chrono::system_clock::time_point at);

}  // namespace pos::catalogs
