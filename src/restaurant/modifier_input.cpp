#include "restaurant/modifier_input.hpp"

#include "db/value_helpers.hpp"
#include "restaurant/input_members.hpp"

namespace pos::restaurant {
namespace {
ModifierInput read_modifier(const json::Value& element) {
  ModifierInput modifier;
  modifier.name = member_text(element, "name").value_or("");
  modifier.price_cents = modifier_price_cents(element);
  modifier.is_default = member_flag(element, "is_default").value_or(false);
  modifier.is_active = member_flag(element, "is_active").value_or(true);
  return modifier;
}

}  // namespace

GroupFields read_group_fields(const json::Value& data) {
  return GroupFields{
      .name = member_text(data, "name"),
      .selection_type = member_text(data, "selection_type"),
      .is_required = member_flag(data, "is_required"),
      .min_selections = member_integer(data, "min_selections"),
      .max_selections = member_integer(data, "max_selections"),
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
  if (auto cents = member_integer(modifier, "price_cents")) return *cents;
  const auto amount = member_number(modifier, "price");
  return amount ? db::amount_to_cents(*amount) : 0;
}

}  // namespace pos::restaurant
