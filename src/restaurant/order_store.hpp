// Reads of restaurant orders and their items. The connection forms run on a
// connection the caller holds (inside its transaction when one is open); the
// `db_` forms take the database lock for one read. Cancelled orders (their
// `deleted_at` set) are invisible to every order read; their items are not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/transaction.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// The order, or the database's "Query returned no rows" when it is missing or
// cancelled: the read-back step of the write operations.
Result<RestaurantOrder> load_order(db::Connection& connection, std::int64_t order_id);
// The order, or none.
Result<std::optional<RestaurantOrder>> get_order(db::Connection& connection, std::int64_t order_id);
// The table's active order (unpaid or partly paid, not closed, not cancelled),
// the newest first, or none.
Result<std::optional<RestaurantOrder>> get_active_order_for_table(db::Connection& connection,
                                                                  std::int64_t table_id);
// Orders in the kitchen's hands (sent, preparing, ready, served), oldest first;
// at most max(1, limit) of them.
Result<std::vector<RestaurantOrder>> list_active_kitchen_orders(db::Connection& connection, std::int64_t limit);
// Every item of the order whatever its status, by course, then creation time.
Result<std::vector<RestaurantOrderItem>> list_order_items(db::Connection& connection, std::int64_t order_id);
// One item by id, or the RestaurantError "item read failed: " + the error's text.
Result<RestaurantOrderItem> load_order_item(db::Connection& connection, std::int64_t item_id);

// The start of a kitchen step on an order: the immediate transaction and the
// order's service status, or "transaction begin failed: ", "order lookup
// failed: " + the error's text, "order_not_found" (missing or cancelled) or
// "invalid service_status: " + the stored text.
struct OrderStep {
  db::Transaction tx;
  ServiceStatus status;
};
Result<OrderStep> begin_order_step(db::Connection& connection, std::int64_t order_id);

// The lock-taking forms. A lock failure is the lock's own error.
Result<std::optional<RestaurantOrder>> db_restaurant_get_order(const db::Database& database, std::int64_t order_id);
Result<std::optional<RestaurantOrder>> db_restaurant_get_active_order_for_table(const db::Database& database,
                                                                                std::int64_t table_id);
Result<std::vector<RestaurantOrderItem>> db_restaurant_list_order_items(const db::Database& database,
                                                                        std::int64_t order_id);
Result<std::vector<RestaurantOrder>> db_restaurant_list_active_kitchen_orders(const db::Database& database,
                                                                              std::int64_t limit);

// An optional order as answer text: "null", or the order's JSON object.
std::string json_text_from_restaurant_order(const std::optional<RestaurantOrder>& order);

// The answer of the command "restaurant_get_active_order_for_table": the
// table's active order as JSON text, or "null" when it has none; a lock or
// database failure as its display text.
Result<std::string> restaurant_get_active_order_for_table(const db::Database& database, std::int64_t table_id);

}  // namespace pos::restaurant
