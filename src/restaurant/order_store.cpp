#include "restaurant/order_store.hpp"

#include <algorithm>
#include <string>

#include "db/statement.hpp"
#include "restaurant/restaurant_rows.hpp"

namespace pos::restaurant {

namespace {

const std::string& select_order_by_id() {
  static const std::string sql = "SELECT " + std::string(kOrderColumns) +
                                 " FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL";
  return sql;
}

}  // namespace

Result<RestaurantOrder> load_order(db::Connection& connection, std::int64_t order_id) {
  return db::query_row(connection, select_order_by_id(), {order_id}, restaurant_order_from_row);
}

Result<std::optional<RestaurantOrder>> get_order(db::Connection& connection, std::int64_t order_id) {
  return db::query_optional_row(connection, select_order_by_id(), {order_id}, restaurant_order_from_row);
}

Result<std::optional<RestaurantOrder>> get_active_order_for_table(db::Connection& connection,
                                                                  std::int64_t table_id) {
  static const std::string sql = "SELECT " + std::string(kOrderColumns) +
                                 " FROM restaurant_orders WHERE table_id = ?1"
                                 " AND payment_status IN ('unpaid','partial')"
                                 " AND service_status <> 'closed' AND deleted_at IS NULL"
                                 " ORDER BY opened_at DESC, id DESC LIMIT 1";
  return db::query_optional_row(connection, sql, {table_id}, restaurant_order_from_row);
}

Result<std::vector<RestaurantOrder>> list_active_kitchen_orders(db::Connection& connection, std::int64_t limit) {
  static const std::string sql = "SELECT " + std::string(kOrderColumns) +
                                 " FROM restaurant_orders"
                                 " WHERE service_status IN ('sent_to_kitchen','preparing','ready','served')"
                                 " AND deleted_at IS NULL ORDER BY opened_at ASC, id ASC LIMIT ?1";
  return db::query_rows(connection, sql, {std::max<std::int64_t>(1, limit)}, restaurant_order_from_row);
}

Result<std::vector<RestaurantOrderItem>> list_order_items(db::Connection& connection, std::int64_t order_id) {
  static const std::string sql = "SELECT " + std::string(kOrderItemColumns) +
                                 " FROM restaurant_order_items WHERE order_id = ?1"
                                 " ORDER BY course ASC, created_at ASC, id ASC";
  return db::query_rows(connection, sql, {order_id}, restaurant_order_item_from_row);
}

Result<RestaurantOrderItem> load_order_item(db::Connection& connection, std::int64_t item_id) {
  static const std::string sql =
      "SELECT " + std::string(kOrderItemColumns) + " FROM restaurant_order_items WHERE id = ?1";
  auto item = db::query_row(connection, sql, {item_id}, restaurant_order_item_from_row);
  if (!item) return std::unexpected(restaurant_error("item read failed: ", item.error()));
  return item;
}

Result<std::optional<RestaurantOrder>> db_restaurant_get_order(const db::Database& database, std::int64_t order_id) {
  auto guard = TRY(database.conn());
  return get_order(*guard, order_id);
}

Result<std::optional<RestaurantOrder>> db_restaurant_get_active_order_for_table(const db::Database& database,
                                                                                std::int64_t table_id) {
  auto guard = TRY(database.conn());
  return get_active_order_for_table(*guard, table_id);
}

Result<std::vector<RestaurantOrderItem>> db_restaurant_list_order_items(const db::Database& database,
                                                                        std::int64_t order_id) {
  auto guard = TRY(database.conn());
  return list_order_items(*guard, order_id);
}

Result<std::vector<RestaurantOrder>> db_restaurant_list_active_kitchen_orders(const db::Database& database,
                                                                              std::int64_t limit) {
  auto guard = TRY(database.conn());
  return list_active_kitchen_orders(*guard, limit);
}

std::string json_text_from_restaurant_order(const std::optional<RestaurantOrder>& order) {
  return order ? json::to_text(*order) : std::string("null");
}

Result<std::string> restaurant_get_active_order_for_table(const db::Database& database, std::int64_t table_id) {
  auto order = TRY(db_restaurant_get_active_order_for_table(database, table_id));
  return json_text_from_restaurant_order(order);
}

Result<OrderStep> begin_order_step(db::Connection& connection, std::int64_t order_id) {
  auto tx = db::Transaction::immediate(connection);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));
  auto stored = db::query_optional_row(
      connection, "SELECT service_status FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL", {order_id},
      db::read_text);
  if (!stored) return std::unexpected(restaurant_error("order lookup failed: ", stored.error()));
  if (!*stored) return fail("order_not_found");
  const auto status = parse_service_status(**stored);
  if (!status) return fail("invalid service_status: " + **stored);
  return OrderStep{std::move(*tx), *status};
}

}  // namespace pos::restaurant
