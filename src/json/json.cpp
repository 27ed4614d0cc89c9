#include "json/json.hpp"

namespace pos::json {

Result<Value> parse_json_value_text(std::string_view text) { return from_text<Value>(text); }

Result<Value> parse_json_value_bytes(std::span<const std::uint8_t> bytes) {
  return from_text<Value>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::vector<Value>> parse_json_value_list(std::string_view text) {
  return from_text<std::vector<Value>>(text);
}

Result<std::vector<std::string>> parse_json_string_list(std::string_view text) {
  return from_text<std::vector<std::string>>(text);
}

Result<bool> parse_json_bool(std::string_view text) { return from_text<bool>(text); }

Result<std::vector<std::map<std::string, Value>>> parse_json_map_list(std::string_view text) {
  return from_text<std::vector<std::map<std::string, Value>>>(text);
}

Result<std::vector<std::int64_t>> parse_json_int_list(std::string_view text) {
  return from_text<std::vector<std::int64_t>>(text);
}

std::string json_text_from_opt_value(const std::optional<Value>& value) {
  return value ? json_value_to_text(*value) : std::string("null");
}

std::string json_text_from_opt_string(const std::optional<std::string>& text) {
  return to_text(text);
}

}  // namespace pos::json
