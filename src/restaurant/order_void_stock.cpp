#include "restaurant/order_void_stock.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"
#include "restaurant/recipe_deduction_store.hpp"
#include "restaurant/whole_units.hpp"

namespace pos::restaurant {
namespace {

struct RecipeLine {
  std::string barcode;
  std::string name;
  double quantity = 0;
  std::optional<std::string> unit;
};

Result<bool> deduction_took(db::Connection& c, std::int64_t sale_id, const std::string& barcode) {
  const std::string key = "recipe:" + std::to_string(sale_id) + ":" + barcode;
  return db::query_row(c, "SELECT EXISTS (SELECT 1 FROM sale_post_commit_effects WHERE effect_key = ?1)", {key},
                       [](const db::Row& r) { return r.get_bool(0); });
}

// The units of `barcode` that earlier voids of the order gave back, as their
// "recipe_deduction_reversed" events record them.
Result<std::int64_t> units_returned_before(db::Connection& c, std::int64_t order_id, const std::string& barcode) {
  std::int64_t returned = 0;
  const std::array<db::Param, 1> params{db::Param(order_id)};
  TRY(db::for_each_row(
      c,
      "SELECT event_payload_json FROM restaurant_order_events WHERE order_id = ?1 "
      "AND event_type = 'recipe_deduction_reversed'",
      params, [&](const db::Row& row) -> Result<void> {
        const auto payload = json::parse_json_value_text(TRY(row.get_text(0)));
        const json::Value* ingredients = payload ? payload->get("ingredients") : nullptr;
        if (!ingredients || !ingredients->is_array()) return {};
        for (const auto& entry : ingredients->as_array()) {
          const auto* code = entry.get("barcode");
          const auto* skipped = entry.get("skipped");
          const auto* delta = entry.get("stock_delta");
          if (!code || !code->is_string() || db::trim_unicode(code->as_string()) != barcode) continue;
          if (!skipped || !skipped->is_null() || !delta) continue;
          returned += std::max<std::int64_t>(0, delta->get_i64().value_or(0));
        }
        return {};
      }));
  return returned;
}

// What may still go back of `barcode`: what the sale's deduction took (by the
// deduction's own rule, from the stored sale), less what went back already.
Result<std::int64_t> units_left_to_return(db::Connection& c, const DeductionSource& source,
                                          const std::string& barcode, std::int64_t returned_by_this_void) {
  if (!source.legacy_sale_id || !TRY(deduction_took(c, *source.legacy_sale_id, barcode))) return 0;
  const std::int64_t taken = whole_units_up(TRY(sale_ingredient_need(c, *source.legacy_sale_id, barcode)));
  const std::int64_t returned = TRY(units_returned_before(c, source.order_id, barcode)) + returned_by_this_void;
  return std::max<std::int64_t>(0, taken - returned);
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
                                                                   const DeductionSource& source,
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
  // Units this void gave back so far, for recipes that name one ingredient twice.
  std::map<std::string, std::int64_t> returned;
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
    } else if (const auto left = TRY(units_left_to_return(c, source, barcode, returned[barcode])); left <= 0) {
      entry.skipped = "not_deducted";
    } else {
      entry.stock_delta = static_cast<std::int32_t>(std::min<std::int64_t>(entry.stock_delta, left));
      const auto changed = TRY(db::conn_execute(
          c, "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE barcode = ?2", {entry.stock_delta, barcode}));
      if (changed == 0)
        entry.skipped = "ingredient_product_missing";
      else
        returned[barcode] += entry.stock_delta;
    }
    restored.push_back(std::move(entry));
  }
  return restored;
}

}  // namespace pos::restaurant
