#include "restaurant/order_course_store.hpp"

#include <string>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_lifecycle_lock.hpp"
#include "restaurant/order_store.hpp"

namespace pos::restaurant {

Result<RestaurantOrder> fire_course(db::Connection& c, const ActingUser& actor, std::int64_t order_id,
                                    std::int32_t course) {
  auto opened = TRY(begin_order_step(c, order_id));
  const ServiceStatus status = opened.status;

  auto fired = db::conn_execute(c,
                                "UPDATE restaurant_order_items SET kitchen_status = 'preparing', "
                                "fired_at = datetime('now'), updated_at = datetime('now') "
                                "WHERE order_id = ?1 AND course = ?2 AND kitchen_status = 'pending'",
                                {order_id, course});
  if (!fired) return std::unexpected(restaurant_error("fire items failed: ", fired.error()));
  if (*fired == 0) return fail("no pending items found for this course");

  Result<std::int64_t> moved = 0;
  if (status == ServiceStatus::New)
    moved = db::conn_execute(c,
                             "UPDATE restaurant_orders SET service_status = 'sent_to_kitchen', "
                             "sent_to_kitchen_at = datetime('now'), updated_at = datetime('now') WHERE id = ?1",
                             {order_id});
  else if (status == ServiceStatus::SentToKitchen)
    moved = db::conn_execute(
        c, "UPDATE restaurant_orders SET service_status = 'preparing', updated_at = datetime('now') WHERE id = ?1",
        {order_id});
  if (!moved) return std::unexpected(restaurant_error("status update failed: ", moved.error()));

  const auto payload = json::Value::object({{"course", course}, {"items_fired", *fired}});
  if (auto event = record_order_event(c, order_id, OrderEventType::Fired, actor, payload); !event)
    return std::unexpected(restaurant_error("event append failed: ", event.error()));

  auto order = load_order(c, order_id);
  if (!order) return std::unexpected(restaurant_error("order read-back failed: ", order.error()));
  if (auto done = opened.tx.commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return order;
}

Result<RestaurantOrder> db_restaurant_fire_course(const db::Database& database, const ActingUser& actor,
                                                  std::int64_t order_id, std::int32_t course) {
  return with_db_lock(database, fire_course, actor, order_id, course);
}

}  // namespace pos::restaurant
