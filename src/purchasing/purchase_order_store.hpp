// Reading purchase orders back as records, on a connection the caller holds.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "purchasing/purchase_order_records.hpp"

namespace pos::purchasing {

// One order with its lines by line number, on the caller's connection and
// inside the caller's transaction (it takes no lock of its own). An unknown id
// fails with the no-rows error, "Query returned no rows".
Result<PurchaseOrderRecord> load_purchase_order(db::Connection& connection, std::string_view id);

// Whole-table counts per status and the value of the orders not cancelled.
Result<PurchaseOrderStats> purchase_order_stats(db::Connection& connection);

}  // namespace pos::purchasing
