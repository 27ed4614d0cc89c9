// Kitchen progress of counter kitchen orders: the state of the order
// (`sales.kitchen_status`: pending, preparing, ready, served, completed) and
// of each line (`sale_items.item_status`: pending, preparing, ready), with the
// order's stamps `started_at`, `ready_at` and `served_at` in the computer's
// local time. The window, the kitchen display server and the terminals all
// run these two setters; each is one transaction.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::restaurant {

// "%Y-%m-%d %H:%M:%S" in local time, the form of the kitchen stamps.
std::string kitchen_stamp_text(std::chrono::system_clock::time_point at);

// Sets the order's state, stamps it and moves its lines along ("preparing":
// pending lines start; "ready": every line is ready), then mirrors it onto
// the live restaurant orders linked by `legacy_sale_id` (a failure there is
// ignored). Refusals, their text the message alone: "Invalid kitchen order
// status", "Kitchen order not found".
Result<void> db_update_order_kitchen_status(db::Database& db, std::int64_t order_id, std::string_view new_status,
                                            std::chrono::system_clock::time_point now);

// Sets one line's state; the order becomes 'ready' once every line is, and
// 'preparing' (first start time kept) from 'pending' or 'ready' once some
// line is started but not all are ready. Refusals, their text the message
// alone: "Invalid kitchen item status", "Kitchen item not found".
Result<void> db_update_kitchen_item_status(db::Database& db, std::int64_t item_id, std::string_view new_status,
                                           std::chrono::system_clock::time_point now);

// The order's lines that are 'preparing' or 'ready'.
Result<std::int64_t> count_sale_items_by_item_status(db::Connection& connection, std::int64_t order_id);

}  // namespace pos::restaurant
