// Text maps of tool answers (name to value) and the small readers over them
// that the Android and iPhone readings share.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace pos::phone {

using TextMap = std::map<std::string, std::string>;

enum class TriState { True, False, Unknown };

// The first of `keys` whose trimmed value is not empty, not "0" and not
// "unknown" or "null" in any letter case; that value trimmed, else "".
std::string first_meaningful_value(const TextMap& map, std::initializer_list<std::string_view> keys);

// The first value, map by map and key by key, that reads as a decimal number
// (whole text, else its digits and points); none when nothing reads.
std::optional<double> first_number_from_maps(std::initializer_list<const TextMap*> maps,
                                             std::initializer_list<std::string_view> keys);
// The same with a signed 32-bit integer (the fallback keeps the digits only).
std::optional<std::int32_t> first_integer_from_maps(std::initializer_list<const TextMap*> maps,
                                                    std::initializer_list<std::string_view> keys);

// A decimal integer of type T: an optional sign, then digits only, within
// T's range; none otherwise.
template <class T>
std::optional<T> read_signed_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Read as unsigned magnitude, then apply the sign within T's range.
  unsigned long long magnitude = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  using Limits = std::numeric_limits<T>;
  if (negative) {
    if (magnitude > static_cast<unsigned long long>(Limits::max()) + 1ull) return std::nullopt;
    return magnitude == static_cast<unsigned long long>(Limits::max()) + 1ull ? Limits::min()
                                                                               : static_cast<T>(-static_cast<T>(magnitude));
  }
  if (magnitude > static_cast<unsigned long long>(Limits::max())) return std::nullopt;
  return static_cast<T>(magnitude);
}

// A decimal floating-point number making up the whole text, or none.
std::optional<double> read_decimal(std::string_view text);

// "1", "true", "yes" / "0", "false", "no" after trimming and lower-casing.
TriState parse_tri_state(const std::optional<std::string>& text);
std::optional<std::string> map_value(const TextMap& map, std::string_view key);

// A text map as a JSON object.
json::Value text_map_value(const TextMap& map);

// The text's first character upper-cased (full Unicode mapping), the rest
// lower-cased.
std::string capitalize_name(std::string_view text);

}  // namespace pos::phone
