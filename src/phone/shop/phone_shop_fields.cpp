#include "phone/shop/phone_shop_fields.hpp"

#include <fmt/format.h>

#include "base/time_text.hpp"
#include "json/json.hpp"

namespace pos::phone {

std::string new_phone_shop_id(std::string_view prefix) { return new_prefixed_hex_id(prefix); }

std::string phone_shop_legacy_id(std::string_view prefix, const json::Value& record, std::int64_t index) {
  return legacy_record_id(prefix, record, index);
}

std::string phone_shop_now_rfc3339(std::chrono::system_clock::time_point now) { return rfc3339_utc(now); }
std::string phone_shop_now_rfc3339() { return rfc3339_utc_now(); }

namespace {
std::string text_or(const json::Value* member, std::string_view fallback) {
  if (member == nullptr || member->is_null()) return std::string(fallback);
  return compact_json(*member);
}
}  // namespace

std::string json_array_text_or_empty(const json::Value* member) { return text_or(member, "[]"); }
std::string json_object_text_or_empty(const json::Value* member) { return text_or(member, "{}"); }
std::string json_text_or_null(const json::Value* member) { return text_or(member, "null"); }

Result<json::Value> parse_json_field_text(std::string_view text, std::string_view label) {
  auto value = json::parse_json_value_text(text);
  if (!value) return refuse(fmt::format("{} is corrupt JSON: {}", label, value.error().message));
  return std::move(*value);
}

Result<json::Value> parse_json_array_field(std::string_view text, std::string_view label) {
  auto value = TRY(parse_json_field_text(text, label));
  if (!value.is_array()) return refuse(fmt::format("{} must be a JSON array", label));
  return value;
}

Result<json::Value> parse_optional_json_field(const std::optional<std::string>& text, std::string_view label) {
  if (!text || text->empty() || *text == "null") return json::Value();
  return parse_json_field_text(*text, label);
}

std::string write_canonical_json(const json::Value& value) { return compact_json(value); }

}  // namespace pos::phone
