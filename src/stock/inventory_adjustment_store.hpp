// Inventory adjustments: a manual correction of one product's on-hand count,
// applied by compare-and-set on the count the caller saw, and the permanent
// record of who changed what, why and at what cost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::stock {

struct NewInventoryAdjustment {
  std::string adjustment_id;
  std::string barcode;
  std::string product_name;
  std::string reason;
  std::string reason_details;
  std::int64_t quantity_before = 0;
  std::int64_t quantity_change = 0;
  std::int64_t quantity_after = 0;
  // Currency units; the row's cents follow by the one cents rule.
  double cost_impact = 0.0;
  std::string adjusted_by;
  // The acting user's account, when the adjustment comes from a session.
  std::optional<std::int64_t> adjusted_by_user_id;
  std::string batch_id;
};

// Runs on the adjustment's open transaction just before COMMIT (the owner's
// approval is consumed there); a failure rolls the adjustment back.
using BeforeAdjustmentCommit = std::function<Result<void>(db::Connection&)>;

// The checks that need no database: "Resulting stock quantity cannot be
// negative", then "Inventory adjustment quantities are inconsistent", as
// invalid-parameter-name errors.
Result<void> check_adjustment_quantities(std::int64_t before, std::int64_t change, std::int64_t after);

// The product's unit cost in cents (0 without a cost); "Query returned no
// rows" for an unknown barcode.
Result<std::int64_t> db_product_unit_cost_cents(db::Database& db, std::string_view barcode);

// Sets the count from `quantity_before` to `quantity_after` and appends the
// row, in one immediate transaction; answers the row id. A count that moved
// since the caller read it is refused, as is a handset count the phone
// register cannot stand behind.
Result<std::int64_t> db_add_inventory_adjustment(db::Database& db, const NewInventoryAdjustment& adjustment,
                                                 const BeforeAdjustmentCommit& before_commit = {});

// One page, newest first. A negative limit means no limit.
Result<json::Value> db_get_all_inventory_adjustments(db::Database& db, std::int64_t limit, std::int64_t offset);

}  // namespace pos::stock
