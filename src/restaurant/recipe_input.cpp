#include "restaurant/recipe_input.hpp"

#include <limits>

#include "db/value_helpers.hpp"

namespace pos::restaurant {
namespace {

std::optional<std::string> text_of(const json::Value& data, std::string_view key) {
  const auto* value = data.get(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->as_string();
}

std::optional<double> number_of(const json::Value& data, std::string_view key) {
  const auto* value = data.get(key);
  return value == nullptr ? std::nullopt : value->get_f64();
}

IngredientInput read_ingredient(const json::Value& element) {
  IngredientInput ingredient;
  ingredient.product_barcode = text_of(element, "product_barcode").value_or("");
  ingredient.product_name = text_of(element, "product_name").value_or("");
  ingredient.quantity = number_of(element, "quantity").value_or(0.0);
  ingredient.unit = text_of(element, "unit");
  ingredient.cost_per_unit_cents = db::amount_to_cents(number_of(element, "cost_per_unit").value_or(0.0));
  return ingredient;
}

}  // namespace

RecipeFields read_recipe_fields(const json::Value& recipe) {
  const auto* prep = recipe.get("prep_time_minutes");
  return RecipeFields{
      .product_barcode = text_of(recipe, "product_barcode"),
      .product_name = text_of(recipe, "product_name"),
      .yield_quantity = number_of(recipe, "yield_quantity"),
      .yield_unit = text_of(recipe, "yield_unit"),
      .prep_time_minutes = prep == nullptr ? std::nullopt : prep->get_i64(),
      .instructions = text_of(recipe, "instructions"),
  };
}

std::optional<std::vector<IngredientInput>> read_ingredient_list(const json::Value& recipe) {
  const auto* list = recipe.get("ingredients");
  if (list == nullptr || !list->is_array()) return std::nullopt;
  std::vector<IngredientInput> ingredients;
  ingredients.reserve(list->as_array().size());
  for (const auto& element : list->as_array()) ingredients.push_back(read_ingredient(element));
  return ingredients;
}

std::int64_t batch_cost_cents(const std::vector<IngredientInput>& ingredients) {
  std::int64_t total = 0;
  for (const auto& ingredient : ingredients) {
    const auto term = db::round_half_away_saturating(static_cast<double>(ingredient.cost_per_unit_cents) *
                                                     ingredient.quantity);
    // Saturate rather than overflow on absurd inputs.
    if (__builtin_add_overflow(total, term, &total))
      total = term > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return total;
}

}  // namespace pos::restaurant
