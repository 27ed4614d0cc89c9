#include "restaurant/recipe_store.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/recipe_input.hpp"

namespace pos::restaurant {
namespace {

constexpr std::string_view kRecipeColumns =
    "id, product_barcode, product_name, yield_quantity, yield_unit, prep_time_minutes, instructions, "
    "total_cost_cents, food_cost_percent, legacy_id, created_at, updated_at";

Result<Recipe> read_recipe_row(const db::Row& row) {
  Recipe recipe;
  recipe.id = TRY(row.get_int64(0));
  recipe.product_barcode = TRY(row.get_text(1));
  recipe.product_name = TRY(row.get_text(2));
  recipe.yield_quantity = TRY(row.get_double(3));
  recipe.yield_unit = TRY(row.get_optional_text(4));
  recipe.prep_time_minutes = TRY(row.get_int64(5));
  recipe.instructions = TRY(row.get_text(6));
  recipe.total_cost_cents = TRY(row.get_int64(7));
  recipe.food_cost_percent = TRY(row.get_double(8));
  recipe.legacy_id = TRY(row.get_optional_text(9));
  recipe.created_at = TRY(row.get_text(10));
  recipe.updated_at = TRY(row.get_text(11));
  return recipe;
}

Result<RecipeIngredient> read_recipe_ingredient_row(const db::Row& row) {
  return RecipeIngredient{
      .product_barcode = TRY(row.get_text(0)),
      .product_name = TRY(row.get_text(1)),
      .quantity = TRY(row.get_double(2)),
      .unit = TRY(row.get_optional_text(3)),
      .cost_per_unit = static_cast<double>(TRY(row.get_int64(4))) / 100.0,
  };
}

Result<void> attach_ingredients(db::Connection& c, Recipe& recipe) {
  recipe.ingredients = TRY(db::query_rows(c,
                                          "SELECT product_barcode, product_name, quantity, unit, cost_per_unit_cents "
                                          "FROM recipe_ingredients WHERE recipe_id = ?1 ORDER BY id",
                                          {recipe.id}, read_recipe_ingredient_row));
  return {};
}

Result<void> insert_ingredients(db::Connection& c, std::int64_t recipe_id,
                                const std::vector<IngredientInput>& ingredients) {
  for (const auto& i : ingredients) {
    TRY(db::conn_execute(c,
                         "INSERT INTO recipe_ingredients (recipe_id, product_barcode, product_name, quantity, unit, "
                         "cost_per_unit_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                         {recipe_id, i.product_barcode, i.product_name, i.quantity, i.unit, i.cost_per_unit_cents}));
  }
  return {};
}

}  // namespace

Result<std::int64_t> db_add_recipe(db::Database& db, const json::Value& recipe) {
  const auto fields = read_recipe_fields(recipe);
  const auto ingredients = read_ingredient_list(recipe).value_or(std::vector<IngredientInput>{});
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(db::conn_execute(c,
                       "INSERT INTO recipes (product_barcode, product_name, yield_quantity, yield_unit, "
                       "prep_time_minutes, instructions, total_cost_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       {fields.product_barcode.value_or(""), fields.product_name.value_or(""),
                        fields.yield_quantity.value_or(1.0), fields.yield_unit, fields.prep_time_minutes.value_or(0),
                        fields.instructions.value_or(""), batch_cost_cents(ingredients)}));
  const auto id = db::last_insert_rowid(c);
  TRY(insert_ingredients(c, id, ingredients));
  TRY(tx.commit());
  return id;
}

Result<void> db_update_recipe(db::Database& db, std::int64_t id, const json::Value& recipe) {
  const auto fields = read_recipe_fields(recipe);
  const auto ingredients = read_ingredient_list(recipe);
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  // A change that meets no live recipe is no change: say so.
  const auto changed = TRY(db::conn_execute(c,
                       "UPDATE recipes SET product_name = COALESCE(?2, product_name), "
                       "yield_quantity = COALESCE(?3, yield_quantity), yield_unit = COALESCE(?4, yield_unit), "
                       "prep_time_minutes = COALESCE(?5, prep_time_minutes), "
                       "instructions = COALESCE(?6, instructions), updated_at = datetime('now') "
                       "WHERE id = ?1 AND deleted_at IS NULL",
                       {id, fields.product_name, fields.yield_quantity, fields.yield_unit, fields.prep_time_minutes,
                        fields.instructions}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  if (ingredients) {
    TRY(db::conn_execute(c, "DELETE FROM recipe_ingredients WHERE recipe_id = ?1", {id}));
    TRY(insert_ingredients(c, id, *ingredients));
    TRY(db::conn_execute(c, "UPDATE recipes SET total_cost_cents = ?2, updated_at = datetime('now') WHERE id = ?1",
                         {id, batch_cost_cents(*ingredients)}));
  }
  return tx.commit();
}

Result<void> db_delete_recipe(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  const auto changed =
      TRY(db::conn_execute(*guard, "UPDATE recipes SET deleted_at = datetime('now') WHERE id = ?1", {id}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

Result<std::vector<Recipe>> db_get_all_recipes(db::Database& db) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto recipes = TRY(db::query_rows(
      c, "SELECT " + std::string(kRecipeColumns) + " FROM recipes WHERE deleted_at IS NULL ORDER BY product_name ASC",
      {}, read_recipe_row));
  for (auto& recipe : recipes) TRY(attach_ingredients(c, recipe));
  return recipes;
}

Result<std::optional<Recipe>> db_get_recipe_by_barcode(db::Database& db, const std::string& barcode) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto recipe = TRY(db::query_optional_row(
      c, "SELECT " + std::string(kRecipeColumns) + " FROM recipes WHERE product_barcode = ?1 AND deleted_at IS NULL",
      {barcode}, read_recipe_row));
  if (recipe) TRY(attach_ingredients(c, *recipe));
  return recipe;
}

}  // namespace pos::restaurant
