// Reading the snake_case recipe objects the page sends. Each key is read on
// its own; a value of the wrong kind counts as absent. Texts are kept as sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::restaurant {

struct RecipeFields {
  std::optional<std::string> product_barcode;
  std::optional<std::string> product_name;
  std::optional<double> yield_quantity;
  std::optional<std::string> yield_unit;
  std::optional<std::int64_t> prep_time_minutes;
  std::optional<std::string> instructions;
};

// One ingredient row to insert, defaults applied.
struct IngredientInput {
  std::string product_barcode;
  std::string product_name;
  double quantity = 0.0;
  std::optional<std::string> unit;
  std::int64_t cost_per_unit_cents = 0;
};

RecipeFields read_recipe_fields(const json::Value& recipe);

// The `ingredients` array when given as an array; none otherwise.
std::optional<std::vector<IngredientInput>> read_ingredient_list(const json::Value& recipe);

// The cost of one batch: the sum of round(unit cost in cents × quantity).
// Adding and updating share it, so the same ingredients always cost the same.
std::int64_t batch_cost_cents(const std::vector<IngredientInput>& ingredients);

}  // namespace pos::restaurant
