#include "commands/permission_denied_audit.hpp"

#include <sys/random.h>

#include <cstdint>
#include <random>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::commands {
namespace {

constexpr std::string_view kInsertAuditRow = R"sql(
INSERT INTO audit_log (entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, new_value, severity)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)
)sql";

// Two refusals in the same millisecond are told apart by this number, so it
// comes from the kernel's strong generator rather than a guessable sequence.
std::uint32_t random_u32() {
  std::uint32_t value = 0;
  if (::getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  thread_local std::mt19937 fallback{std::random_device{}()};
  return static_cast<std::uint32_t>(fallback());
}

}  // namespace

std::string permission_denied_entry_id(std::chrono::system_clock::time_point now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return fmt::format("audit-deny-{}-{}", static_cast<std::int64_t>(ms), random_u32());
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
  const std::string actor = user ? user->name : std::string("(unauthenticated)");
  const std::string entity_id = user ? std::to_string(user->id) : std::string("0");
  const std::string entry_id = permission_denied_entry_id(now);
  const std::string timestamp = rfc3339_utc(now);
  const std::string details = permission_denied_details(user, permission);

  auto written = [&]() -> Result<void> {
    auto guard = TRY(db.conn());
    TRY(db::conn_execute(*guard, kInsertAuditRow,
                         {entry_id, timestamp, "permission.denied", actor, details, "permission", entity_id, nullptr,
                          nullptr, "medium"}));
    return {};
  }();
  if (!written) {
    log::target("app_lib")->warn("Failed to write permission.denied audit row for actor='{}' permission='{}': {}",
                                 actor, permission, written.error().message);
  }
}

}  // namespace pos::commands
