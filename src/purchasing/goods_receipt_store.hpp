// Goods receipts: goods that arrived against a purchase order raise stock at a
// weighted-average cost, open one cost layer per accepted line and move the
// order on, all in one transaction and replayable by an idempotency key.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "purchasing/purchase_order_records.hpp"

namespace pos::purchasing {

struct ReceiptActor {
  std::optional<std::int64_t> user_id;
  std::string name;
};

// The weighted cost after receiving `received` units at `unit_cost` onto
// `old_stock` units at `old_cost`, halves rounded up. Stock below zero holds
// no value and is left out of the divisor too, so a shortfall never inflates
// the price of the goods that just arrived. Fails with "Cost overflow".
Result<std::int64_t> weighted_receipt_cost(std::int64_t old_stock, std::int64_t old_cost, std::int64_t received,
                                           std::int64_t unit_cost);

// Inside the caller's transaction. Answers the JSON text of the
// `PurchaseOrderReceiptResult`; a replay of a stored key answers the stored
// text itself and writes nothing.
Result<std::string> receive_purchase_order(db::Connection& connection, const ReceivePurchaseOrderInput& input,
                                           std::string_view idempotency_key, const ReceiptActor& actor,
                                           std::chrono::system_clock::time_point now);

// Takes the connection, runs the receipt inside "BEGIN IMMEDIATE" and commits;
// any failure leaves no trace.
Result<std::string> db_purchase_order_receive(db::Database& db, const ReceivePurchaseOrderInput& input,
                                              std::string_view idempotency_key, const ReceiptActor& actor,
                                              std::chrono::system_clock::time_point now);

}  // namespace pos::purchasing
