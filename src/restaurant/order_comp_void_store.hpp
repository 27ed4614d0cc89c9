// Taking one item off a restaurant order's bill: a comp gives it away with a
// manager's approval, a void cancels it. The item keeps its row with its new
// kitchen status; its total leaves the order's subtotal, total and balance
// (the balance never below 0); the order event log records the act. Each runs
// as one "BEGIN IMMEDIATE" transaction on a connection the caller holds.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// The item as read back after the change, and whether the kitchen had
// started it ("preparing", "ready" or "served") before.
struct ItemTakenOff {
  RestaurantOrderItem item;
  bool was_fired = false;
};

// Neither touches the order's payment status or paid total. A cancelled order
// (its `deleted_at` set) or no such order: "order_not_found".
Result<ItemTakenOff> comp_order_item(db::Connection& connection, const ActingUser& actor, std::int64_t order_id,
                                     std::int64_t item_id, const std::string& reason, std::int64_t manager_user_id);
// A fired item with a barcode also gives its recipe's ingredients back where
// the linked sale's deduction took them (see order_void_stock.hpp).
Result<ItemTakenOff> void_order_item(db::Connection& connection, const ActingUser& actor, std::int64_t order_id,
                                     std::int64_t item_id, const std::string& reason);

Result<ItemTakenOff> db_restaurant_comp_order_item(const db::Database& database, const ActingUser& actor,
                                                   std::int64_t order_id, std::int64_t item_id,
                                                   const std::string& reason, std::int64_t manager_user_id);
Result<ItemTakenOff> db_restaurant_void_order_item(const db::Database& database, const ActingUser& actor,
                                                   std::int64_t order_id, std::int64_t item_id,
                                                   const std::string& reason);

}  // namespace pos::restaurant
