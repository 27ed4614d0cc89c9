#include "restaurant/order_open_store.hpp"

#include <string_view>

#include "base/crypto_text.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_lifecycle_lock.hpp"
#include "restaurant/order_lifecycle_support.hpp"
#include "restaurant/order_store.hpp"
#include "restaurant/table_session_store.hpp"

namespace pos::restaurant {
namespace {

bool is_open_order_type(std::string_view type) {
  // Exact bytes: no trimming, no case folding.
  return type == "dine_in" || type == "takeout" || type == "delivery";
}

// The table's open session, or a new one; its id.
Result<std::int64_t> find_or_open_session(db::Connection& c, std::int64_t table_id, std::int64_t server_id,
                                          std::int32_t guest_count, std::optional<std::int64_t> reservation_id) {
  auto open = db::query_optional_row(c, "SELECT id FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL",
                                     {table_id}, db::read_int64);
  if (!open) return std::unexpected(restaurant_error("session lookup failed: ", open.error()));
  if (*open) return **open;

  auto table = db::query_optional_row(c, "SELECT id FROM floor_tables WHERE id = ?1", {table_id}, db::read_int64);
  if (!table) return std::unexpected(restaurant_error("table lookup failed: ", table.error()));
  if (!*table) return fail("table_not_found");

  auto inserted = db::conn_execute(
      c, "INSERT INTO table_sessions (table_id, server_id, guest_count, reservation_id) VALUES (?1, ?2, ?3, ?4)",
      {table_id, server_id, guest_count, reservation_id});
  if (!inserted) return std::unexpected(session_insert_error("session insert failed: ", inserted.error()));
  return db::last_insert_rowid(c);
}

Error order_insert_error(const Error& error) {
  const std::string& text = error.message;
  if (text.find("UNIQUE constraint failed: restaurant_orders") != std::string::npos &&
      text.find("table_id") != std::string::npos)
    return Error("table_already_has_active_order");
  return restaurant_error("order insert failed: ", error);
}

}  // namespace

std::string new_order_public_id(std::chrono::system_clock::time_point now) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return "rorder_new_" + std::to_string(millis) + "_" + random_hex_token(4);
}

Result<RestaurantOrder> open_order(db::Connection& c, const ActingUser& actor, const OpenOrderRequest& request,
                                   std::chrono::system_clock::time_point now) {
  const std::string order_type = request.order_type.value_or("dine_in");
  if (!is_open_order_type(order_type)) return fail("invalid_order_type");
  const std::int32_t guest_count = request.guest_count.value_or(1) >= 2 ? *request.guest_count : 1;
  const std::string currency = request.currency.value_or(std::string(kDefaultCurrency));
  const std::int64_t server_id = request.server_id.value_or(actor.id);

  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  std::optional<std::int64_t> session_id;
  if (order_type == "dine_in" && request.table_id)
    session_id = TRY(find_or_open_session(c, *request.table_id, server_id, guest_count, request.reservation_id));

  if (request.table_id) {
    auto active = db::query_optional_row(
        c,
        "SELECT id FROM restaurant_orders WHERE table_id = ?1 AND payment_status IN ('unpaid','partial') "
        "AND service_status <> 'closed' AND deleted_at IS NULL LIMIT 1",
        {*request.table_id}, db::read_int64);
    if (!active) return std::unexpected(restaurant_error("active-order lookup failed: ", active.error()));
    if (*active) return fail("table_already_has_active_order");
  }

  const std::string public_id = new_order_public_id(now);
  auto inserted = db::conn_execute(
      c,
      "INSERT INTO restaurant_orders (public_id, table_id, table_session_id, server_id, server_name_at_creation, "
      "guest_count, order_type, service_status, payment_status, currency, created_by) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'new', 'unpaid', ?8, ?9)",
      {public_id, request.table_id, session_id, server_id, actor.name, guest_count, order_type, currency, actor.id});
  if (!inserted) return std::unexpected(order_insert_error(inserted.error()));
  const std::int64_t order_id = db::last_insert_rowid(c);

  if (session_id) {
    auto linked = db::conn_execute(c, "UPDATE table_sessions SET restaurant_order_id = ?1 WHERE id = ?2",
                                   {order_id, *session_id});
    if (!linked) return std::unexpected(restaurant_error("session link failed: ", linked.error()));
  }

  const auto payload = json::Value::object({
      {"table_id", json_or_null(request.table_id)},
      {"table_session_id", json_or_null(session_id)},
      {"server_id", server_id},
      {"guest_count", guest_count},
      {"order_type", order_type},
      {"reservation_id", json_or_null(request.reservation_id)},
  });
  if (auto event = record_order_event(c, order_id, OrderEventType::OrderOpened, actor, payload); !event)
    return std::unexpected(restaurant_error("event append failed: ", event.error()));

  auto order = load_order(c, order_id);
  if (!order) return std::unexpected(restaurant_error("order read-back failed: ", order.error()));
  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return order;
}

Result<RestaurantOrder> db_restaurant_open_order(const db::Database& database, const ActingUser& actor,
                                                 const OpenOrderRequest& request,
                                                 std::chrono::system_clock::time_point now) {
  return with_db_lock(database, open_order, actor, request, now);
}

}  // namespace pos::restaurant
