#include "restaurant/order_kitchen_progress_store.hpp"

#include <string>
#include <string_view>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_lifecycle_lock.hpp"
#include "restaurant/order_store.hpp"

namespace pos::restaurant {
namespace {

// One kitchen step, side by side for ready and served.
struct KitchenStep {
  std::string_view move_items_sql;
  std::string_view items_failure;
  std::string_view remaining_sql;
  // The order moves from "sent_to_kitchen" up to this status.
  ServiceStatus moves_up_to;
  std::string_view move_order_sql;
  OrderEventType event;
};

const KitchenStep kReady{
    "UPDATE restaurant_order_items SET kitchen_status = 'ready', ready_at = datetime('now'), "
    "updated_at = datetime('now') WHERE order_id = ?1 AND kitchen_status = 'preparing'",
    "mark ready failed: ",
    "SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ?1 AND kitchen_status IN ('pending','preparing')",
    ServiceStatus::Preparing,
    "UPDATE restaurant_orders SET service_status = 'ready', ready_at = datetime('now'), "
    "updated_at = datetime('now') WHERE id = ?1",
    OrderEventType::KitchenReady,
};

const KitchenStep kServed{
    "UPDATE restaurant_order_items SET kitchen_status = 'served', served_at = datetime('now'), "
    "updated_at = datetime('now') WHERE order_id = ?1 AND kitchen_status = 'ready'",
    "mark served failed: ",
    "SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ?1 "
    "AND kitchen_status IN ('pending','preparing','ready')",
    ServiceStatus::Ready,
    "UPDATE restaurant_orders SET service_status = 'served', served_at = datetime('now'), "
    "updated_at = datetime('now') WHERE id = ?1",
    OrderEventType::Served,
};

// The service statuses follow the kitchen's order in the enumeration.
bool moves_from(const KitchenStep& step, ServiceStatus status) {
  return status >= ServiceStatus::SentToKitchen && status <= step.moves_up_to;
}

Result<RestaurantOrder> run_kitchen_step(db::Connection& c, const ActingUser& actor, std::int64_t order_id,
                                         const KitchenStep& step) {
  auto opened = TRY(begin_order_step(c, order_id));
  const ServiceStatus status = opened.status;

  if (auto moved = db::conn_execute(c, step.move_items_sql, {order_id}); !moved)
    return std::unexpected(restaurant_error(step.items_failure, moved.error()));

  // The order only moves when nothing is left behind; a count that cannot be
  // read must not move it, so it fails the step.
  auto remaining = db::query_row(c, step.remaining_sql, {order_id}, db::read_int64);
  if (!remaining) return std::unexpected(restaurant_error("item count failed: ", remaining.error()));

  if (*remaining == 0 && moves_from(step, status)) {
    if (auto moved = db::conn_execute(c, step.move_order_sql, {order_id}); !moved)
      return std::unexpected(restaurant_error("status update failed: ", moved.error()));
  }

  const auto payload = json::Value::object({{"order_id", order_id}});
  if (auto event = record_order_event(c, order_id, step.event, actor, payload); !event)
    return std::unexpected(restaurant_error("event append failed: ", event.error()));

  auto order = load_order(c, order_id);
  if (!order) return std::unexpected(restaurant_error("order read-back failed: ", order.error()));
  if (auto done = opened.tx.commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return order;
}

}  // namespace

Result<RestaurantOrder> mark_items_ready(db::Connection& c, const ActingUser& actor, std::int64_t order_id) {
  return run_kitchen_step(c, actor, order_id, kReady);
}

Result<RestaurantOrder> mark_items_served(db::Connection& c, const ActingUser& actor, std::int64_t order_id) {
  return run_kitchen_step(c, actor, order_id, kServed);
}

Result<RestaurantOrder> db_restaurant_mark_items_ready(const db::Database& database, const ActingUser& actor,
                                                       std::int64_t order_id) {
  return with_db_lock(database, mark_items_ready, actor, order_id);
}

Result<RestaurantOrder> db_restaurant_mark_items_served(const db::Database& database, const ActingUser& actor,
                                                        std::int64_t order_id) {
  return with_db_lock(database, mark_items_served, actor, order_id);
}

}  // namespace pos::restaurant
