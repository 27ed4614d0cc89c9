// Recipes: which stock products go into one menu product, and the cost of a
// batch, as the user interface receives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::restaurant {

struct RecipeIngredient {
  std::string product_barcode;
  std::string product_name;
  double quantity = 0.0;
  std::optional<std::string> unit;
  double cost_per_unit = 0.0;  // currency units: the stored cents / 100

  friend bool operator==(const RecipeIngredient&, const RecipeIngredient&) = default;
};
// Keys in byte order, as the ingredient row reader has always written them.
POS_RECORD(RecipeIngredient, "RecipeIngredient",
           field("cost_per_unit", &RecipeIngredient::cost_per_unit, required),
           field("product_barcode", &RecipeIngredient::product_barcode, required),
           field("product_name", &RecipeIngredient::product_name, required),
           field("quantity", &RecipeIngredient::quantity, required),
           field("unit", &RecipeIngredient::unit, optional));

struct Recipe {
  std::int64_t id = 0;
  std::string product_barcode;
  std::string product_name;
  double yield_quantity = 1.0;
  std::optional<std::string> yield_unit;
  std::int64_t prep_time_minutes = 0;
  std::string instructions;
  std::int64_t total_cost_cents = 0;
  double food_cost_percent = 0.0;
  std::optional<std::string> legacy_id;
  std::string created_at;
  std::string updated_at;
  std::vector<RecipeIngredient> ingredients;

  friend bool operator==(const Recipe&, const Recipe&) = default;
};
POS_RECORD(Recipe, "Recipe",
           field("id", &Recipe::id, required),
           field("product_barcode", &Recipe::product_barcode, required),
           field("product_name", &Recipe::product_name, required),
           field("yield_quantity", &Recipe::yield_quantity, required),
           field("yield_unit", &Recipe::yield_unit, optional),
           field("prep_time_minutes", &Recipe::prep_time_minutes, required),
           field("instructions", &Recipe::instructions, required),
           field("total_cost_cents", &Recipe::total_cost_cents, required),
           field("food_cost_percent", &Recipe::food_cost_percent, required),
           field("legacy_id", &Recipe::legacy_id, optional),
           field("created_at", &Recipe::created_at, required),
           field("updated_at", &Recipe::updated_at, required),
           field("ingredients", &Recipe::ingredients, required));

}  // namespace pos::restaurant
