#include "restaurant/order_void_stock.hpp"

#include <array>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "restaurant/whole_units.hpp"

namespace pos::restaurant {
namespace {

struct RecipeLine {
  std::string barcode;
  std::string name;
  double quantity = 0;
  std::optional<std::string> unit;
};

Result<bool> deduction_took(db::Connection& c, std::optional<std::int64_t> sale_id, const std::string& barcode) {
  if (!sale_id) return false;
  const std::string key = "recipe:" + std::to_string(*sale_id) + ":" + barcode;
  return db::query_row(c, "SELECT EXISTS (SELECT 1 FROM sale_post_commit_effects WHERE effect_key = ?1)", {key},
                       [](const db::Row& r) { return r.get_bool(0); });
}

}  // namespace

json::Value restored_ingredient_value(const RestoredIngredient& entry) {
  json::Object object;
  object.set("amount", entry.amount);
  object.set("barcode", entry.barcode);
  object.set("name", entry.name);
  object.set("skipped", entry.skipped ? json::Value(*entry.skipped) : json::Value());
  object.set("stock_delta", static_cast<std::int64_t>(entry.stock_delta));
  object.set("unit", entry.unit ? json::Value(*entry.unit) : json::Value());
  return json::Value(std::move(object));
}

Result<std::vector<RestoredIngredient>> restore_recipe_ingredients(db::Connection& c,
                                                                   std::optional<std::int64_t> legacy_sale_id,
                                                                   const std::string& product_barcode,
                                                                   std::int32_t whole_quantity) {
  std::vector<RestoredIngredient> restored;
  if (whole_quantity < 1) return restored;

  struct Recipe {
    std::int64_t id = 0;
    double yield = 1;
  };
  const auto recipe = TRY(db::query_optional_row(
      c, "SELECT id, yield_quantity FROM recipes WHERE product_barcode = ?1 AND deleted_at IS NULL",
      {product_barcode},
      [](const db::Row& r) -> Result<Recipe> { return Recipe{TRY(r.get_int64(0)), TRY(r.get_double(1))}; }));
  if (!recipe) return restored;

  // Every line is read before any stock moves.
  const auto lines = TRY(db::query_rows(
      c, "SELECT product_barcode, product_name, quantity, unit FROM recipe_ingredients WHERE recipe_id = ?1 ORDER BY id",
      {recipe->id}, [](const db::Row& r) -> Result<RecipeLine> {
        return RecipeLine{TRY(r.get_text(0)), TRY(r.get_text(1)), TRY(r.get_double(2)), TRY(r.get_optional_text(3))};
      }));

  const double portion = recipe->yield > 0.0 ? 1.0 / recipe->yield : 1.0;
  for (const auto& line : lines) {
    const double amount =
        static_cast<double>(db::round_half_away_saturating(line.quantity * portion * whole_quantity * 1000.0)) /
        1000.0;
    if (amount <= 0.0) continue;
    // The deduction keyed its effect and lowered the stock by the trimmed barcode.
    const std::string barcode(db::trim_unicode(line.barcode));
    RestoredIngredient entry{line.barcode, line.name, amount, line.unit, whole_units_up(amount), std::nullopt};
    if (entry.stock_delta == 0) {
      entry.skipped = "rounded_to_zero";
    } else if (!TRY(deduction_took(c, legacy_sale_id, barcode))) {
      entry.skipped = "not_deducted";
    } else {
      const auto changed = TRY(db::conn_execute(
          c, "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE barcode = ?2", {entry.stock_delta, barcode}));
      if (changed == 0) entry.skipped = "ingredient_product_missing";
    }
    restored.push_back(std::move(entry));
  }
  return restored;
}

}  // namespace pos::restaurant
