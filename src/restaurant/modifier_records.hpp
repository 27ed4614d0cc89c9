// Modifier groups (a size, a cooking degree, extras) and their choices, as
// the user interface receives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::restaurant {

struct Modifier {
  std::int64_t id = 0;
  std::string name;
  std::int64_t price_cents = 0;
  bool is_default = false;
  bool is_active = true;

  friend bool operator==(const Modifier&, const Modifier&) = default;
};
POS_RECORD(Modifier, "Modifier",
           field("id", &Modifier::id, required),
           field("name", &Modifier::name, required),
           field("price_cents", &Modifier::price_cents, required),
           field("is_default", &Modifier::is_default, required),
           field("is_active", &Modifier::is_active, required));

// One live group with its live modifiers (inactive ones included), by name.
struct ModifierGroup {
  std::int64_t id = 0;
  std::string public_id;
  std::string name;
  std::string selection_type;
  bool is_required = false;
  std::int64_t min_selections = 0;
  std::int64_t max_selections = 1;
  std::string created_at;
  std::vector<Modifier> modifiers;

  friend bool operator==(const ModifierGroup&, const ModifierGroup&) = default;
};
// Keys in byte order, as the group row reader has always written them.
POS_RECORD(ModifierGroup, "ModifierGroup",
           field("created_at", &ModifierGroup::created_at, required),
           field("id", &ModifierGroup::id, required),
           field("is_required", &ModifierGroup::is_required, required),
           field("max_selections", &ModifierGroup::max_selections, required),
           field("min_selections", &ModifierGroup::min_selections, required),
           field("modifiers", &ModifierGroup::modifiers, required),
           field("name", &ModifierGroup::name, required),
           field("public_id", &ModifierGroup::public_id, required),
           field("selection_type", &ModifierGroup::selection_type, required));

}  // namespace pos::restaurant
