#include "accounts/permission_overrides_store.hpp"

#include "accounts/audit_log_store.hpp"
#include "accounts/records.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

constexpr std::string_view kSelectOverride = R"sql(
SELECT effective FROM user_permission_overrides WHERE user_id = ?1 AND permission = ?2
)sql";
constexpr std::string_view kSelectUserOverrides = R"sql(
SELECT permission, effective FROM user_permission_overrides WHERE user_id = ?1 ORDER BY permission
)sql";
constexpr std::string_view kUpsertOverride = R"sql(
INSERT INTO user_permission_overrides (user_id, permission, effective, updated_at)
VALUES (?1, ?2, ?3, CURRENT_TIMESTAMP)
ON CONFLICT(user_id, permission)
DO UPDATE SET effective = excluded.effective, updated_at = CURRENT_TIMESTAMP
)sql";
constexpr std::string_view kDeleteOverride = R"sql(
DELETE FROM user_permission_overrides WHERE user_id = ?1 AND permission = ?2
)sql";

Result<std::optional<bool>> previous_value(db::Connection& connection, std::int64_t user_id, std::string_view key) {
  auto row = TRY(db::query_optional_row(connection, kSelectOverride, {user_id, key}, db::read_int64));
  if (!row) return std::optional<bool>();
  return std::optional<bool>(*row != 0);
}

std::string effective_text(std::optional<bool> value) {
  return json::json_value_to_text(
      json::Value::object({{"effective", value ? json::Value(*value) : json::Value()}}));
}

std::string override_entity(std::int64_t user_id, std::string_view key) {
  return std::to_string(user_id) + ":" + std::string(key);
}

}  // namespace

Result<std::optional<bool>> load_permission_override(db::Database& db, std::int64_t user_id, std::string_view key) {
  auto guard = TRY(db.conn());
  return previous_value(*guard, user_id, key);
}

Result<std::vector<PermissionOverride>> load_user_permission_overrides(db::Database& db, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSelectUserOverrides, {user_id}, [](const db::Row& row) -> Result<PermissionOverride> {
    return PermissionOverride{TRY(row.get_text(0)), TRY(row.get_int64(1)) != 0};
  });
}

Result<void> db_set_permission_override(db::Database& db, std::int64_t user_id, std::string_view key, bool effective,
                                        std::string_view actor, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto before = TRY(previous_value(connection, user_id, key));
  TRY(db::conn_execute(connection, kUpsertOverride, {user_id, key, effective}));
  TRY(insert_audit_log_entry(connection,
                             AuditRow{.action = "permission.override_set",
                                      .user = std::string(actor),
                                      .details = "Set override `" + std::string(key) + "` for user " +
                                                 std::to_string(user_id) + " to " + (effective ? "true" : "false"),
                                      .entity_type = "user_permission_override",
                                      .entity_id = override_entity(user_id, key),
                                      .old_value = effective_text(before),
                                      .new_value = effective_text(effective),
                                      .severity = "high"},
                             now));
  return tx.commit();
}

Result<std::int64_t> db_clear_permission_override(db::Database& db, std::int64_t user_id, std::string_view key,
                                                  std::string_view actor, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto before = TRY(previous_value(connection, user_id, key));
  const auto removed = TRY(db::conn_execute(connection, kDeleteOverride, {user_id, key}));
  if (removed > 0) {
    TRY(insert_audit_log_entry(connection,
                               AuditRow{.action = "permission.override_cleared",
                                        .user = std::string(actor),
                                        .details = "Cleared override `" + std::string(key) + "` for user " +
                                                   std::to_string(user_id),
                                        .entity_type = "user_permission_override",
                                        .entity_id = override_entity(user_id, key),
                                        .old_value = effective_text(before),
                                        .severity = "high"},
                               now));
  }
  TRY(tx.commit());
  return removed;
}

Result<std::vector<std::string>> effective_permissions(db::Database& db, std::int64_t user_id, std::string_view role) {
  if (role == kAdminRole) return effective_permissions_with_overrides(role, {});
  auto overrides = load_user_permission_overrides(db, user_id);
  if (!overrides) return fail("Failed to read permission overrides: " + overrides.error().message, ErrorKind::Database);
  return effective_permissions_with_overrides(role, *overrides);
}

Result<RolePermissionDefaults> role_permission_defaults(std::string_view role) {
  if (!is_known_role(role)) {
    std::string known;
    for (std::string_view id : baseline_role_ids()) {
      if (!known.empty()) known += ", ";
      known += "\"" + std::string(id) + "\"";
    }
    return fail("Unknown role '" + std::string(role) + "'. Known roles: [" + known + "]", ErrorKind::InvalidInput);
  }
  RolePermissionDefaults out;
  out.role = std::string(role);
  if (auto baseline = role_baseline_permissions(role)) out.defaults.assign(baseline->begin(), baseline->end());
  for (std::string_view key : baseline_permission_set()) out.catalog.emplace_back(key);
  out.grants_everything = role == kAdminRole;
  return out;
}

}  // namespace pos::accounts
