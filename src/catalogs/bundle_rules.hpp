// The content rules a catalogue package must meet beyond its JSON types,
// shared by the five installs.
#pragma once

#include <cstddef>
#include <string_view>

namespace pos::catalogs {

// The largest package text an install or an import accepts (5 MiB).
inline constexpr std::size_t kMaxBundleBytes = 5'242'880;
// The longest models list a group may carry.
inline constexpr std::size_t kMaxModelsTextBytes = 4'000;
// The only provider key under which catalogues are installed and read.
inline constexpr std::string_view kBundledProvider = "bundled";

// Empty, or only Unicode white space (U+3000 and the like included).
bool is_blank(std::string_view text);
// Exactly "DDDD-DD-DD"; the month and day values are not judged.
bool has_date_shape(std::string_view text);
// Exactly 64 hexadecimal digits, either case.
bool is_sha256_hex(std::string_view text);

}  // namespace pos::catalogs
