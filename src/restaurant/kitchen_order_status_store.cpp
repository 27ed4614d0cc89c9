#include "restaurant/kitchen_order_status_store.hpp"

#include <ctime>
#include <optional>

#include "base/log.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::restaurant {
namespace {

// The service status a linked restaurant order takes for each kitchen state.
std::optional<std::string_view> mirrored_service_status(std::string_view kitchen_status) {
  if (kitchen_status == "pending") return "sent_to_kitchen";
  if (kitchen_status == "preparing" || kitchen_status == "ready" || kitchen_status == "served") return kitchen_status;
  if (kitchen_status == "completed") return "closed";
  return std::nullopt;
}

bool is_item_status(std::string_view status) {
  return status == "pending" || status == "preparing" || status == "ready";
}

Result<bool> row_exists(db::Connection& c, std::string_view sql, std::int64_t id) {
  return TRY(db::query_optional_row(c, sql, {id}, db::read_int64)).has_value();
}

}  // namespace

std::string kitchen_stamp_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

Result<std::int64_t> count_sale_items_by_item_status(db::Connection& connection, std::int64_t order_id) {
  return db::query_row(connection,
                       "SELECT COUNT(*) FROM sale_items WHERE sale_id = ?1 AND item_status IN ('preparing', 'ready')",
                       {order_id}, db::read_int64);
}

Result<void> db_update_order_kitchen_status(db::Database& db, std::int64_t order_id, std::string_view new_status,
                                            std::chrono::system_clock::time_point now) {
  const auto service_status = mirrored_service_status(new_status);
  if (!service_status) return db::sql_invalid_input_error_copy("Invalid kitchen order status");
  const std::string stamp = kitchen_stamp_text(now);
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  if (!TRY(row_exists(c, "SELECT 1 FROM sales WHERE id = ?1", order_id)))
    return db::sql_invalid_input_error_copy("Kitchen order not found");

  if (new_status == "preparing") {
    TRY(db::conn_execute(c, "UPDATE sales SET kitchen_status = 'preparing', started_at = ?1 WHERE id = ?2",
                         {stamp, order_id}));
    TRY(db::conn_execute(c,
                         "UPDATE sale_items SET item_status = 'preparing' "
                         "WHERE sale_id = ?1 AND COALESCE(item_status, 'pending') = 'pending'",
                         {order_id}));
  } else if (new_status == "ready") {
    TRY(db::conn_execute(c, "UPDATE sales SET kitchen_status = 'ready', ready_at = ?1 WHERE id = ?2",
                         {stamp, order_id}));
    TRY(db::conn_execute(c, "UPDATE sale_items SET item_status = 'ready' WHERE sale_id = ?1", {order_id}));
  } else if (new_status == "served") {
    TRY(db::conn_execute(c, "UPDATE sales SET kitchen_status = 'served', served_at = ?1 WHERE id = ?2",
                         {stamp, order_id}));
  } else {
    TRY(db::conn_execute(c, "UPDATE sales SET kitchen_status = ?1 WHERE id = ?2", {new_status, order_id}));
  }
  // The linked restaurant order follows; the kitchen's own change stands
  // even when it cannot.
  (void)db::conn_execute(c,
                         "UPDATE restaurant_orders SET service_status = ?1, updated_at = datetime('now') "
                         "WHERE legacy_sale_id = ?2 AND deleted_at IS NULL",
                         {*service_status, order_id});
  TRY(tx.commit());
  log::target("app_lib::database")->info("Kitchen order #{} status updated to {}", order_id, new_status);
  return {};
}

Result<void> db_update_kitchen_item_status(db::Database& db, std::int64_t item_id, std::string_view new_status,
                                           std::chrono::system_clock::time_point now) {
  if (!is_item_status(new_status)) return db::sql_invalid_input_error_copy("Invalid kitchen item status");
  const std::string stamp = kitchen_stamp_text(now);
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto sale_id =
      TRY(db::query_optional_row(c, "SELECT sale_id FROM sale_items WHERE id = ?1", {item_id}, db::read_int64));
  if (!sale_id) return db::sql_invalid_input_error_copy("Kitchen item not found");
  TRY(db::conn_execute(c, "UPDATE sale_items SET item_status = ?1 WHERE id = ?2", {new_status, item_id}));

  // A line whose status was never written counts as pending.
  const auto not_ready = TRY(db::query_row(
      c, "SELECT COUNT(*) FROM sale_items WHERE sale_id = ?1 AND COALESCE(item_status, 'pending') != 'ready'",
      {*sale_id}, db::read_int64));
  if (not_ready == 0) {
    TRY(db::conn_execute(c,
                         "UPDATE sales SET kitchen_status = 'ready', ready_at = ?1 "
                         "WHERE id = ?2 AND kitchen_status IS NOT 'ready'",
                         {stamp, *sale_id}));
  } else if (TRY(count_sale_items_by_item_status(c, *sale_id)) > 0) {
    TRY(db::conn_execute(c,
                         "UPDATE sales SET kitchen_status = 'preparing', started_at = COALESCE(started_at, ?1) "
                         "WHERE id = ?2 AND kitchen_status IN ('pending', 'ready')",
                         {stamp, *sale_id}));
  }
  return tx.commit();
}

}  // namespace pos::restaurant
