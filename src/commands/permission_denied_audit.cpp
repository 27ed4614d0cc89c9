#include "commands/permission_denied_audit.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "base/log.hpp"
#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::commands {

std::string permission_denied_entry_id(std::chrono::system_clock::time_point now) {
  // Two refusals in the same millisecond are told apart by the random part.
  return accounts::audit_entry_id("audit-deny-", now, accounts::RandomPart::Decimal);
}

std::string permission_denied_details(const std::optional<SessionUser>& user, std::string_view permission) {
  // Written by hand rather than from a value tree so the member order is the
  // fixed one readers of the log expect, whatever the tree's key order.
  std::string out = "{\"actor_user_id\":";
  out += user ? std::to_string(user->id) : std::string("null");
  out += ",\"permission\":";
  json::write_string(out, permission);
  out += '}';
  return out;
}

void audit_permission_denied(db::Database& db, const std::optional<SessionUser>& user, std::string_view permission,
                             std::chrono::system_clock::time_point now) {
  accounts::AuditRow row;
  row.action = "permission.denied";
  row.user = user ? user->name : std::string("(unauthenticated)");
  row.details = permission_denied_details(user, permission);
  row.entity_type = "permission";
  row.entity_id = user ? std::to_string(user->id) : std::string("0");
  row.severity = "medium";
  auto written = accounts::db_add_audit_entry(db, permission_denied_entry_id(now), row, now);
  if (!written) {
    log::target("app_lib")->warn("Failed to write permission.denied audit row for actor='{}' permission='{}': {}",
                                 row.user, permission, written.error().message);
  }
}

}  // namespace pos::commands
