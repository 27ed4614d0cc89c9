// Audit log commands: entries from the user interface, the four listings and
// the protected clear.
#include "accounts/account_commands.hpp"
#include "accounts/audit_clear.hpp"
#include "accounts/audit_log_store.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

using commands::CommandContext;

constexpr std::string_view kAuditKey = "audit_log";

// The acting user is the signed-in one: a name the page sends is kept in the
// details as what the page reported, never stored as the actor.
std::string details_with_reported_user(std::string details, const std::string& reported, const std::string& actor) {
  if (reported == actor) return details;
  if (!details.empty()) details += ' ';
  details += "(reported user: " + reported + ")";
  return details;
}

Result<json::Value> add_audit_entry(CommandContext& ctx) {
  const auto entry_id = TRY(ctx.arg<std::string>("entryId"));
  TRY(ctx.arg<std::string>("timestamp"));  // required; the writer stamps the time of the write
  const auto action = TRY(ctx.arg<std::string>("action"));
  const auto user = TRY(ctx.arg<std::string>("user"));
  const auto details = TRY(ctx.arg<std::string>("details"));
  const auto entity_type = TRY(ctx.arg<std::optional<std::string>>("entityType"));
  const auto entity_id = TRY(ctx.arg<std::optional<std::string>>("entityId"));
  const auto old_value = TRY(ctx.arg<std::optional<std::string>>("oldValue"));
  const auto new_value = TRY(ctx.arg<std::optional<std::string>>("newValue"));
  const auto severity = TRY(ctx.arg<std::string>("severity"));
  const auto session = TRY(ctx.require_session());
  const auto id = TRY(db_add_audit_entry(ctx.db(), entry_id,
                                         AuditRow{.action = action,
                                                  .user = session.name,
                                                  .details = details_with_reported_user(details, user, session.name),
                                                  .entity_type = entity_type,
                                                  .entity_id = entity_id,
                                                  .old_value = old_value,
                                                  .new_value = new_value,
                                                  .severity = severity},
                                         ctx.now()));
  return json::Value(id);
}

Result<json::Value> get_all_audit_entries(CommandContext& ctx) {
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  const auto offset = TRY(ctx.arg<std::int64_t>("offset"));
  TRY(ctx.require_permission(kAuditKey));
  return db_get_all_audit_entries(ctx.db(), limit, offset);
}

Result<json::Value> get_audit_by_date_range(CommandContext& ctx) {
  const auto start = TRY(ctx.arg<std::string>("start"));
  const auto end = TRY(ctx.arg<std::string>("end"));
  TRY(ctx.require_permission(kAuditKey));
  return db_get_audit_by_date_range(ctx.db(), start, end);
}

Result<json::Value> get_audit_by_action(CommandContext& ctx) {
  const auto action = TRY(ctx.arg<std::string>("action"));
  TRY(ctx.require_permission(kAuditKey));
  return db_get_audit_by_action(ctx.db(), action);
}

Result<json::Value> get_audit_by_entity(CommandContext& ctx) {
  const auto entity_type = TRY(ctx.arg<std::string>("entityType"));
  const auto entity_id = TRY(ctx.arg<std::string>("entityId"));
  TRY(ctx.require_permission(kAuditKey));
  return db_get_audit_by_entity(ctx.db(), entity_type, entity_id);
}

Result<json::Value> clear_audit_log_command(CommandContext& ctx) {
  const auto force = TRY(ctx.arg<std::optional<bool>>("forceRecent"));
  const auto pin = TRY(ctx.arg<std::optional<std::string>>("pin"));
  const auto actor = TRY(ctx.require_permission("audit_log.clear"));
  const auto result =
      TRY(clear_audit_log(ctx.db(), AuditActor{actor.id, actor.name}, force.value_or(false), pin, ctx.now()));
  return json::Value::object({{"deleted", result.deleted},
                              {"force_required", result.force_required},
                              {"retained_recent", result.retained_recent}});
}

}  // namespace

void register_audit_commands(commands::CommandTable& table) {
  table.add("add_audit_entry", add_audit_entry);
  table.add("get_all_audit_entries", get_all_audit_entries);
  table.add("get_audit_by_date_range", get_audit_by_date_range);
  table.add("get_audit_by_action", get_audit_by_action);
  table.add("get_audit_by_entity", get_audit_by_entity);
  table.add("clear_audit_log", clear_audit_log_command);
}

}  // namespace pos::accounts
