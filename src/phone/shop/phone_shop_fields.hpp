// Field helpers of the phone-shop records: the lenient member readers (shared
// with the settings import), the writers of JSON column texts, the parsers of
// stored JSON column texts, the id makers and the time stamp.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {

// The lenient member readers (json_get_trimmed_str, json_require_trimmed_str,
// json_get_optional_text, json_get_i64_lenient) live in legacy_json.hpp beside
// the settings import, which reads the same records.

// prefix + "_" + µs since 1970 in hex + "_" + 16 random hex digits.
std::string new_phone_shop_id(std::string_view prefix);
// prefix + "_legacy_" + 24 hex digits of SHA-256 of {"index":i,"record":r}.
std::string phone_shop_legacy_id(std::string_view prefix, const json::Value& record, std::int64_t index);
// UTC RFC 3339 with "+00:00" and 0, 3, 6 or 9 fraction digits.
std::string phone_shop_now_rfc3339(std::chrono::system_clock::time_point now);
std::string phone_shop_now_rfc3339();

// Column texts of an optional member: present and not null gives its compact
// text whatever its type; missing or null gives the default.
std::string json_array_text_or_empty(const json::Value* member);
std::string json_object_text_or_empty(const json::Value* member);
std::string json_text_or_null(const json::Value* member);

// Stored JSON column texts. `label` names the column in refusals:
// "{label} is corrupt JSON: {reader message}", "{label} must be a JSON array".
Result<json::Value> parse_json_field_text(std::string_view text, std::string_view label);
Result<json::Value> parse_json_array_field(std::string_view text, std::string_view label);
// None, "" and exactly "null" give JSON null without parsing.
Result<json::Value> parse_optional_json_field(const std::optional<std::string>& text, std::string_view label);

// Compact JSON, members in ascending byte order of their keys.
std::string write_canonical_json(const json::Value& value);

}  // namespace pos::phone
