// Rows of the event history and of customer sale effects derived from the
// shop's past sales and goods receipts; inserts that ignore existing rows.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::history {

// One customer_sale_effects row per past sale of a known customer.
Result<void> backfill_customer_sale_effects(db::Connection& connection);

// "grn:<id>" and "sale:<id>" events with their product entities.
Result<void> backfill_legacy_events(db::Connection& connection);

}  // namespace pos::history
