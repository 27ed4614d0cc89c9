#include "electronics/electronics_audit.hpp"

#include <string>

#include "db/statement.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {

Result<void> write_electronics_audit(db::Connection& connection, std::optional<std::int64_t> electronics_id,
                                     std::string_view action, const ElectronicsActor& actor,
                                     std::optional<std::string_view> reason, const json::Value& request,
                                     const json::Value& result, const std::optional<json::Value>& snapshot) {
  const std::string now = phone::utc_now_rfc3339();
  std::optional<std::string> snapshot_text;
  if (snapshot) snapshot_text = phone::compact_json(*snapshot);
  TRY(db::conn_execute(connection,
                       "INSERT INTO electronics_register_audit (id, electronics_id, action, actor_id, actor_name, at, "
                       "reason, request_json, result_json, snapshot_json, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?6)",
                       {phone::new_prefixed_hex_id("era"), electronics_id, action, actor.id, actor.name, now, reason,
                        phone::compact_json(request), phone::compact_json(result), snapshot_text}));
  return {};
}

}  // namespace pos::electronics
