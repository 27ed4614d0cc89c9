// The two ways back out of an order's end: reopening a closed order within a
// window counted from its closing, and cancelling an order nothing has been
// paid on. Each runs in one immediate transaction on a held connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// The window of a reopening when none is given, in hours.
inline constexpr std::int64_t kDefaultReopenWindowHours = 24;

// A "closed" order becomes "served" again, its payment status and balance
// derived anew from what was paid; a table order whose table has no open
// session gets one. The whole hours from the closing time to `now` (UTC)
// may not exceed the window. Logs "order_reopened" with the reason.
Result<RestaurantOrder> reopen_closed_order(db::Connection& connection, const ActingUser& actor, std::int64_t order_id,
                                            const std::string& reason, std::optional<std::int64_t> window_hours,
                                            std::chrono::system_clock::time_point now);
Result<RestaurantOrder> db_restaurant_reopen_closed_order(const db::Database& database, const ActingUser& actor,
                                                          std::int64_t order_id, const std::string& reason,
                                                          std::optional<std::int64_t> window_hours,
                                                          std::chrono::system_clock::time_point now);

// The void reason of a cancel that gives none.
inline constexpr std::string_view kDefaultCancelReason = "Kitchen order cancelled";

// Throws away an order on which nothing is paid: refused with "cannot cancel
// a paid order" for a "paid" order and for one whose live payments add up
// to more than 0. The order is closed and soft-deleted with the reason, the
// table session that points at it is closed, and an "occupied" floor table
// of its table's number goes to "cleaning". No stock moves: order items never
// took any. Runs on the connection the caller holds under the lock (the
// cancel of kitchen orders).
Result<void> cancel_order(db::Connection& connection, std::int64_t order_id, const std::optional<std::string>& reason);

}  // namespace pos::restaurant
