// Table set-up of the purchase-order store, called by schema migration v81 on
// the connection it holds (never calls conn()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::purchasing {

// Creates the purchase-order, operation, import-bookkeeping and cost-layer
// tables with their indexes, opens one "opening" cost layer (and its movement)
// for every product in stock, and imports the purchase orders that older
// releases kept in the setting "pos_purchase_orders" once. Safe to run again:
// a second run adds nothing. All of it inside one savepoint.
Result<void> migrate_purchase_orders(db::Connection& connection);

// SHA-256, as 64 lowercase hex digits, of the value's compact JSON text with
// every object's keys in ascending byte order: equal values hash alike.
std::string po_request_hash(const json::Value& value);

// A JSON number of currency units as cents: round(value × 100), halves away
// from zero, saturating at the signed 64-bit bounds; none for a value that is
// not a number or not finite.
std::optional<std::int64_t> legacy_money_cents(const json::Value& value);

}  // namespace pos::purchasing
