#include "restaurant/recipe_input.hpp"

#include <limits>

#include "db/value_helpers.hpp"
#include "restaurant/input_members.hpp"

namespace pos::restaurant {
namespace {
IngredientInput read_ingredient(const json::Value& element) {
  IngredientInput ingredient;
  ingredient.product_barcode = member_text(element, "product_barcode").value_or("");
  ingredient.product_name = member_text(element, "product_name").value_or("");
  ingredient.quantity = member_number(element, "quantity").value_or(0.0);
  ingredient.unit = member_text(element, "unit");
  ingredient.cost_per_unit_cents = db::amount_to_cents(member_number(element, "cost_per_unit").value_or(0.0));
  return ingredient;
}

}  // namespace

RecipeFields read_recipe_fields(const json::Value& recipe) {
  return RecipeFields{
      .product_barcode = member_text(recipe, "product_barcode"),
      .product_name = member_text(recipe, "product_name"),
      .yield_quantity = member_number(recipe, "yield_quantity"),
      .yield_unit = member_text(recipe, "yield_unit"),
      .prep_time_minutes = member_integer(recipe, "prep_time_minutes"),
      .instructions = member_text(recipe, "instructions"),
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
