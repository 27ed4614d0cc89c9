// The append-only log of what happened to a restaurant order. Events are
// appended inside the transaction of the operation that made the change, so
// an event exists exactly when its change was committed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/json.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// The 22 event types, in the order of the table's CHECK list.
enum class OrderEventType {
  OrderOpened,
  ItemsAdded,
  ItemsRemoved,
  SentToKitchen,
  Fired,
  KitchenReady,
  Served,
  CompApplied,
  VoidPartial,
  VoidFull,
  PaymentAuthorized,
  PaymentCaptured,
  PaymentReversed,
  TableClosed,
  RefundIssued,
  OrderReopened,
  TableTransferred,
  TablesMerged,
  TablesSplit,
  RecipeDeductionApplied,
  RecipeDeductionReversed,
  ServiceChargeOverridden,
};

// The stored text of an event type ("order_opened", ...).
std::string_view order_event_type_text(OrderEventType type);

// Appends one event on the caller's connection, inside its open transaction;
// opens no transaction and takes no lock. The payload (a JSON object) is
// stored as compact text with the keys of every object in byte order. With
// no acting user the three actor columns are NULL. Answers the new event's id.
Result<std::int64_t> record_order_event(db::Connection& connection, std::int64_t order_id, OrderEventType type,
                                        const std::optional<ActingUser>& actor, const json::Value& payload);

// The order's events, oldest first; events of the same second in the order
// they were appended. An order without events (or no such order) gives none.
Result<std::vector<RestaurantOrderEvent>> get_order_timeline(db::Connection& connection, std::int64_t order_id);
Result<std::vector<RestaurantOrderEvent>> db_restaurant_get_order_timeline(const db::Database& database,
                                                                           std::int64_t order_id);

}  // namespace pos::restaurant
