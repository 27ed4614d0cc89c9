// The failure texts of JSON reading. They reach users unchanged (inside the
// command bridge's "invalid args" text), so their words are fixed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::json {

class Value;

// Descriptions of the value met ({Found} in the texts).
std::string found_of(const Value& value);
std::string found_null();
std::string found_bool(bool b);
std::string found_u64(std::uint64_t u);
std::string found_i64(std::int64_t i);
std::string found_real(double d);
std::string found_string(std::string_view text);
inline std::string found_sequence() { return "sequence"; }
inline std::string found_map() { return "map"; }

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

Error invalid_type(std::string_view found, std::string_view expected);
Error invalid_value(std::string_view found, std::string_view expected);
Error invalid_length(std::uint64_t n, std::string_view expected);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);
Error unknown_variant(std::string_view text, std::span<const std::string_view> names);
Error unknown_field(std::string_view key, std::span<const std::string_view> names);
Error value_is_missing();

// " at line L column C" appended to a text reader's failure.
Error at_position(std::string message, std::size_t line, std::size_t column);

}  // namespace pos::json
