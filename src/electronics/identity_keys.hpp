// Identity keys of electronics items: the comparable forms of serial
// numbers, IMEIs and MAC addresses that uniqueness and lookups use.
#pragma once

#include <string>
#include <string_view>

namespace pos::electronics {

// Trimmed, ASCII letters upper-cased; every other character kept.
std::string normalize_serial(std::string_view serial);
// The ASCII digits alone, in order.
std::string normalize_imei(std::string_view imei);
// The hex digits alone, upper-cased.
std::string normalize_hex_identifier(std::string_view text);
// Trimmed, then normalize_hex_identifier.
std::string normalize_mac(std::string_view mac);

}  // namespace pos::electronics
