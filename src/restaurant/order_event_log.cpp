#include "restaurant/order_event_log.hpp"

#include <array>
#include <string>

#include "db/statement.hpp"
#include "json/writer.hpp"
#include "restaurant/restaurant_rows.hpp"

namespace pos::restaurant {

namespace {

constexpr std::array<std::string_view, 22> kEventTypeTexts{
    "order_opened",     "items_added",        "items_removed",    "sent_to_kitchen",
    "fired",            "kitchen_ready",      "served",           "comp_applied",
    "void_partial",     "void_full",          "payment_authorized", "payment_captured",
    "payment_reversed", "table_closed",       "refund_issued",    "order_reopened",
    "table_transferred", "tables_merged",     "tables_split",     "recipe_deduction_applied",
    "recipe_deduction_reversed", "service_charge_overridden",
};

}  // namespace

std::string_view order_event_type_text(OrderEventType type) {
  return kEventTypeTexts.at(static_cast<std::size_t>(type));
}

Result<std::int64_t> record_order_event(db::Connection& connection, std::int64_t order_id, OrderEventType type,
                                        const std::optional<ActingUser>& actor, const json::Value& payload) {
  // The value tree keeps object keys in byte order, so the text is the
  // sorted compact form whatever order the caller built the payload in.
  const std::string payload_text = json::json_value_to_text(payload);
  std::optional<std::int64_t> actor_id;
  std::optional<std::string> actor_role;
  std::optional<std::string> actor_name;
  if (actor) {
    actor_id = actor->id;
    actor_role = actor->role;
    actor_name = actor->name;
  }
  TRY(db::conn_execute(connection,
                       "INSERT INTO restaurant_order_events (order_id, event_type, event_payload_json, "
                       "actor_user_id, actor_role, actor_name_at_event) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {order_id, order_event_type_text(type), payload_text, actor_id, actor_role, actor_name}));
  return db::last_insert_rowid(connection);
}

Result<std::vector<RestaurantOrderEvent>> get_order_timeline(db::Connection& connection, std::int64_t order_id) {
  static const std::string sql = "SELECT " + std::string(kOrderEventColumns) +
                                 " FROM restaurant_order_events WHERE order_id = ?1"
                                 " ORDER BY created_at ASC, id ASC";
  return db::query_rows(connection, sql, {order_id}, restaurant_order_event_from_row);
}

Result<std::vector<RestaurantOrderEvent>> db_restaurant_get_order_timeline(const db::Database& database,
                                                                           std::int64_t order_id) {
  auto guard = TRY(database.conn());
  return get_order_timeline(*guard, order_id);
}

}  // namespace pos::restaurant
