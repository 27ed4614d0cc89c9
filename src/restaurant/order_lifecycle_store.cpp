#include "restaurant/order_lifecycle_store.hpp"

#include <ctime>
#include <string_view>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/floor_table_store.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_items_store.hpp"
#include "restaurant/order_lifecycle_lock.hpp"
#include "restaurant/order_lifecycle_support.hpp"
#include "restaurant/order_store.hpp"

namespace pos::restaurant {
namespace {

// `at` in UTC as SQLite's datetime() writes it, whole seconds.
std::string utc_sql_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

struct ClosedOrder {
  std::string service_status;
  std::optional<std::string> closed_at;
  std::int64_t total_cents = 0;
  std::int64_t paid_cents = 0;
};

Result<ClosedOrder> read_closed_order(const db::Row& row) {
  return ClosedOrder{TRY(row.get_text(0)), TRY(row.get_optional_text(1)), TRY(row.get_int64(2)),
                     TRY(row.get_int64(3))};
}

// Whole hours (cut toward zero) from the closing time to now. Counted in
// whole seconds: Julian-day fractions carry rounding error, which makes an
// order closed exactly 25 hours ago read as 24 and slip into the window.
Result<std::int64_t> hours_since(db::Connection& c, const std::string& closed_at,
                                 std::chrono::system_clock::time_point now) {
  auto hours = db::query_row(c,
                             "SELECT (CAST(strftime('%s', ?2) AS INTEGER) - CAST(strftime('%s', ?1) AS INTEGER)) "
                             "/ 3600",
                             {closed_at, utc_sql_text(now)}, db::read_optional_int64);
  if (!hours) return std::unexpected(restaurant_error("reopen window check failed: ", hours.error()));
  if (!*hours) return fail("reopen window check failed: closing time is not a date: " + closed_at);
  return **hours;
}

// A table order whose table has no open session gets one, linked both ways.
Result<void> reseat_table(db::Connection& c, const ActingUser& actor, std::int64_t order_id) {
  auto table = db::query_optional_row(c, "SELECT table_id FROM restaurant_orders WHERE id = ?1", {order_id},
                                      db::read_optional_int64);
  if (!table) return std::unexpected(restaurant_error("table_id lookup failed: ", table.error()));
  if (!*table || !**table) return {};
  const std::int64_t table_id = ***table;

  auto open = db::query_optional_row(c, "SELECT 1 FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL",
                                     {table_id}, db::read_int64);
  if (!open) return std::unexpected(restaurant_error("session check failed: ", open.error()));
  if (*open) return {};

  if (auto inserted = db::conn_execute(c,
                                       "INSERT INTO table_sessions (table_id, server_id, guest_count, "
                                       "restaurant_order_id) VALUES (?1, ?2, 1, ?3)",
                                       {table_id, actor.id, order_id});
      !inserted)
    return std::unexpected(restaurant_error("session reopen insert failed: ", inserted.error()));
  if (auto linked = db::conn_execute(c, "UPDATE restaurant_orders SET table_session_id = ?1 WHERE id = ?2",
                                     {db::last_insert_rowid(c), order_id});
      !linked)
    return std::unexpected(restaurant_error("session link failed: ", linked.error()));
  return {};
}

// The floor table of a cancelled order is to be cleaned when it is occupied.
Result<void> release_order_table(db::Connection& c, std::int64_t order_id) {
  auto table = db::query_optional_row(c, "SELECT table_id FROM restaurant_orders WHERE id = ?1", {order_id},
                                      db::read_optional_int64);
  if (!table) return std::unexpected(restaurant_error("table lookup failed: ", table.error()));
  if (!*table || !**table) return {};

  auto number = db::query_optional_row(c, "SELECT number FROM floor_tables WHERE id = ?1", {***table},
                                       db::read_optional_int64);
  if (!number) return std::unexpected(restaurant_error("table number lookup failed: ", number.error()));
  if (!*number || !**number) return {};

  // A table left "occupied" by a cancelled order would stay blocked on the
  // floor plan, so a failed release fails the cancel.
  if (auto released = release_occupied_tables(c, std::to_string(***number)); !released)
    return std::unexpected(restaurant_error("table release failed: ", released.error()));
  return {};
}

}  // namespace

Result<RestaurantOrder> reopen_closed_order(db::Connection& c, const ActingUser& actor, std::int64_t order_id,
                                            const std::string& reason, std::optional<std::int64_t> window_hours,
                                            std::chrono::system_clock::time_point now) {
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  auto stored = db::query_optional_row(c,
                                       "SELECT service_status, closed_at, total_cents, paid_cents "
                                       "FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL",
                                       {order_id}, read_closed_order);
  if (!stored) return std::unexpected(restaurant_error("order lookup failed: ", stored.error()));
  if (!*stored) return fail("order_not_found");
  const ClosedOrder& order = **stored;
  const auto status = parse_service_status(order.service_status);
  if (!status) return fail("invalid service_status: " + order.service_status);
  if (*status != ServiceStatus::Closed) return fail("order_not_closed");

  if (order.closed_at) {
    const std::int64_t hours = TRY(hours_since(c, *order.closed_at, now));
    if (hours > window_hours.value_or(kDefaultReopenWindowHours)) return fail("reopen_window_expired");
  }

  const std::string_view payment_status = derived_payment_status(order.total_cents, order.paid_cents);
  const std::int64_t balance = balance_due(order.total_cents, order.paid_cents);
  if (auto updated = db::conn_execute(c,
                                      "UPDATE restaurant_orders SET service_status = 'served', payment_status = ?1, "
                                      "closed_at = NULL, balance_cents = ?2, updated_at = datetime('now') "
                                      "WHERE id = ?3",
                                      {payment_status, balance, order_id});
      !updated)
    return std::unexpected(restaurant_error("reopen update failed: ", updated.error()));

  TRY(reseat_table(c, actor, order_id));

  const auto payload = json::Value::object({
      {"actor_user_id", actor.id},
      {"new_payment_status", payment_status},
      {"new_service_status", "served"},
      {"previous_closed_at", json_or_null(order.closed_at)},
      {"reason", reason},
  });
  if (auto event = record_order_event(c, order_id, OrderEventType::OrderReopened, actor, payload); !event)
    return std::unexpected(restaurant_error("event append failed: ", event.error()));

  auto reopened = load_order(c, order_id);
  if (!reopened) return std::unexpected(restaurant_error("order read-back failed: ", reopened.error()));
  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return reopened;
}

Result<RestaurantOrder> db_restaurant_reopen_closed_order(const db::Database& database, const ActingUser& actor,
                                                          std::int64_t order_id, const std::string& reason,
                                                          std::optional<std::int64_t> window_hours,
                                                          std::chrono::system_clock::time_point now) {
  return with_db_lock(database, reopen_closed_order, actor, order_id, reason, window_hours, now);
}

Result<void> cancel_order(db::Connection& c, std::int64_t order_id, const std::optional<std::string>& reason) {
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  auto payment_status = db::query_optional_row(
      c, "SELECT payment_status FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL", {order_id},
      db::read_text);
  if (!payment_status) return std::unexpected(restaurant_error("order lookup failed: ", payment_status.error()));
  if (!*payment_status) return fail("order_not_found");
  if (**payment_status == "paid") return fail("cannot cancel a paid order");
  // Money taken on the order stays with it: a part-paid order is settled or
  // refunded, not thrown away with its payments.
  auto paid = sum_order_payments(c, order_id);
  if (!paid) return std::unexpected(restaurant_error("paid sum failed: ", paid.error()));
  if (*paid > 0) return fail("cannot cancel a paid order");

  if (auto cancelled = db::conn_execute(c,
                                        "UPDATE restaurant_orders SET service_status = 'closed', "
                                        "deleted_at = datetime('now'), voided_at = datetime('now'), "
                                        "void_reason = ?1, updated_at = datetime('now') WHERE id = ?2",
                                        {reason.value_or(std::string(kDefaultCancelReason)), order_id});
      !cancelled)
    return std::unexpected(restaurant_error("order cancel failed: ", cancelled.error()));

  // The seating ends with its order; a session that a later order took over
  // points at that order and stays open.
  if (auto closed = db::conn_execute(c,
                                     "UPDATE table_sessions SET closed_at = datetime('now') "
                                     "WHERE restaurant_order_id = ?1 AND closed_at IS NULL",
                                     {order_id});
      !closed)
    return std::unexpected(restaurant_error("session close failed: ", closed.error()));

  TRY(release_order_table(c, order_id));

  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return {};
}

}  // namespace pos::restaurant
