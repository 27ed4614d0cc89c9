// Giving back the ingredients of a voided dish. Stock goes back only where it
// left: an ingredient returns to stock only when the recipe deduction of the
// order's linked sale took it (its effect "recipe:<sale id>:<barcode>" is
// recorded), in whole units by the rule the deduction used, and never more
// than the deduction took once earlier voids of the order are counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::restaurant {

// One ingredient line the restoration handled.
struct RestoredIngredient {
  std::string barcode;
  std::string name;
  double amount = 0;  // the recipe amount for the voided quantity, to 3 decimals
  std::optional<std::string> unit;
  // The units given back; on a skipped line the units worked out for it.
  std::int32_t stock_delta = 0;
  // None when the stock was raised; otherwise why not: "not_deducted",
  // "ingredient_product_missing" or "rounded_to_zero".
  std::optional<std::string> skipped;

  friend bool operator==(const RestoredIngredient&, const RestoredIngredient&) = default;
};

// The entry as stored in an event payload (keys in byte order).
json::Value restored_ingredient_value(const RestoredIngredient& entry);

// Where a voided dish's stock came from: the order (whose log holds what
// earlier voids gave back) and its linked sale (none: nothing was deducted).
struct DeductionSource {
  std::int64_t order_id = 0;
  std::optional<std::int64_t> legacy_sale_id;
};

// Runs inside the caller's transaction. A quantity below 1, a dish without a
// live recipe or a recipe without lines gives an empty list. The database
// error itself on failure.
Result<std::vector<RestoredIngredient>> restore_recipe_ingredients(db::Connection& connection,
                                                                   const DeductionSource& source,
                                                                   const std::string& product_barcode,
                                                                   std::int32_t whole_quantity);

}  // namespace pos::restaurant
