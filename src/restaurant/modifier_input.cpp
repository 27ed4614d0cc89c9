#include "restaurant/modifier_input.hpp"

#include "db/value_helpers.hpp"

namespace pos::restaurant {
namespace {

std::optional<std::string> text_of(const json::Value& data, std::string_view key) {
  const auto* value = data.get(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->as_string();
}

std::optional<bool> flag_of(const json::Value& data, std::string_view key) {
  const auto* value = data.get(key);
  return value == nullptr ? std::nullopt : value->get_bool();
}

std::optional<std::int64_t> integer_of(const json::Value& data, std::string_view key) {
  const auto* value = data.get(key);
  return value == nullptr ? std::nullopt : value->get_i64();
}

ModifierInput read_modifier(const json::Value& element) {
  ModifierInput modifier;
  modifier.name = text_of(element, "name").value_or("");
  modifier.price_cents = modifier_price_cents(element);
  modifier.is_default = flag_of(element, "is_default").value_or(false);
  modifier.is_active = flag_of(element, "is_active").value_or(true);
  return modifier;
}

}  // namespace

GroupFields read_group_fields(const json::Value& data) {
  return GroupFields{
      .name = text_of(data, "name"),
      .selection_type = text_of(data, "selection_type"),
      .is_required = flag_of(data, "is_required"),
      .min_selections = integer_of(data, "min_selections"),
      .max_selections = integer_of(data, "max_selections"),
  };
}

std::optional<std::vector<ModifierInput>> read_modifier_list(const json::Value& data) {
  const auto* list = data.get("modifiers");
  if (list == nullptr || !list->is_array()) return std::nullopt;
  std::vector<ModifierInput> modifiers;
  modifiers.reserve(list->as_array().size());
  for (const auto& element : list->as_array()) modifiers.push_back(read_modifier(element));
  return modifiers;
}

std::int64_t modifier_price_cents(const json::Value& modifier) {
  if (auto cents = integer_of(modifier, "price_cents")) return *cents;
  const auto* price = modifier.get("price");
  if (price == nullptr) return 0;
  const auto amount = price->get_f64();
  return amount ? db::amount_to_cents(*amount) : 0;
}

}  // namespace pos::restaurant
