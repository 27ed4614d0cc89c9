// Text maps of tool answers (name to value) and the small readers over them
// that the Android and iPhone readings share.
#pragma once

#include <cstdint>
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

// "1", "true", "yes" / "0", "false", "no" after trimming and lower-casing.
TriState parse_tri_state(const std::optional<std::string>& text);
std::optional<std::string> map_value(const TextMap& map, std::string_view key);

// A text map as a JSON object.
json::Value text_map_value(const TextMap& map);

// The text's first character upper-cased (full Unicode mapping), the rest
// lower-cased.
std::string capitalize_name(std::string_view text);

}  // namespace pos::phone
