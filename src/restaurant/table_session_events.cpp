#include "restaurant/table_session_events.hpp"

#include "db/statement.hpp"
#include "json/writer.hpp"

namespace pos::restaurant {

Result<void> append_session_event(db::Connection& c, std::int64_t order_id, std::string_view event_type,
                                  const json::Value& payload, const std::optional<SessionActor>& actor) {
  const std::string text = json::json_value_to_text(payload);
  std::optional<std::int64_t> actor_id;
  std::optional<std::string> role;
  std::optional<std::string> name;
  if (actor) {
    actor_id = actor->id;
    role = actor->role;
    name = actor->name;
  }
  TRY(db::conn_execute(c,
                       "INSERT INTO restaurant_order_events (order_id, event_type, event_payload_json, "
                       "actor_user_id, actor_role, actor_name_at_event) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {order_id, event_type, text, actor_id, role, name}));
  return {};
}

}  // namespace pos::restaurant
