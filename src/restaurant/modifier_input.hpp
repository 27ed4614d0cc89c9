// Reading the snake_case group and modifier objects the page sends. Each key
// is read on its own; a value of the wrong kind counts as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::restaurant {

// The group fields that were given; absent ones stay empty.
struct GroupFields {
  std::optional<std::string> name;
  std::optional<std::string> selection_type;
  std::optional<bool> is_required;
  std::optional<std::int64_t> min_selections;
  std::optional<std::int64_t> max_selections;
};

// One choice to insert, defaults applied.
struct ModifierInput {
  std::string name;
  std::int64_t price_cents = 0;
  bool is_default = false;
  bool is_active = true;
};

GroupFields read_group_fields(const json::Value& data);

// The `modifiers` array when given as an array; none otherwise.
std::optional<std::vector<ModifierInput>> read_modifier_list(const json::Value& data);

// `price_cents` when it is an integer, else `price` × 100 rounded half away
// from zero and kept within 64 bits, else 0.
std::int64_t modifier_price_cents(const json::Value& modifier);

}  // namespace pos::restaurant
