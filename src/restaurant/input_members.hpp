// The dining room's snake_case input objects (wait-list entries, modifier
// groups, recipes) are read key by key: a member of another kind than the
// one expected counts as absent, so one wrong field never refuses the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace pos::restaurant {

inline std::optional<std::string> member_text(const json::Value& object, std::string_view key) {
  const json::Value* value = object.get(key);
  const std::string* text = value == nullptr ? nullptr : value->get_string();
  return text == nullptr ? std::nullopt : std::optional<std::string>(*text);
}

inline std::optional<std::int64_t> member_integer(const json::Value& object, std::string_view key) {
  const json::Value* value = object.get(key);
  return value == nullptr ? std::nullopt : value->get_i64();
}

inline std::optional<double> member_number(const json::Value& object, std::string_view key) {
  const json::Value* value = object.get(key);
  return value == nullptr ? std::nullopt : value->get_f64();
}

inline std::optional<bool> member_flag(const json::Value& object, std::string_view key) {
  const json::Value* value = object.get(key);
  return value == nullptr ? std::nullopt : value->get_bool();
}

}  // namespace pos::restaurant
