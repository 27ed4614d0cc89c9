#include "electronics/electronics_quarantine_commands.hpp"

#include "electronics/electronics_quarantine_store.hpp"

namespace pos::electronics {
namespace {

using commands::CommandContext;

constexpr std::string_view kPermission = "electronics_register";

Result<commands::CommandAnswer> migration_status(CommandContext& ctx) {
  TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(db_electronics_migration_status(ctx.db())));
}

Result<commands::CommandAnswer> quarantine_list_page(CommandContext& ctx) {
  QuarantinePageQuery query;
  query.limit = TRY(ctx.arg<std::int64_t>("limit"));
  query.before_created_at = TRY(ctx.arg<std::optional<std::string>>("beforeCreatedAt"));
  query.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  query.include_resolved = TRY(ctx.arg<std::optional<bool>>("includeResolved")).value_or(false);
  TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(db_electronics_migration_quarantine_list_page(ctx.db(), query)));
}

Result<commands::CommandAnswer> quarantine_retry(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("quarantineId"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto corrected_json = TRY(ctx.arg<std::optional<std::string>>("correctedJson"));
  const auto user = TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(
      db_electronics_migration_quarantine_retry(ctx.db(), id, expected_version, corrected_json, user.id, user.name)));
}

Result<commands::CommandAnswer> quarantine_dismiss(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("quarantineId"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(
      TRY(db_electronics_migration_quarantine_dismiss(ctx.db(), id, expected_version, user.id, user.name)));
}

}  // namespace

void register_quarantine_commands(commands::CommandTable& table) {
  table.add("electronics_migration_status", migration_status);
  table.add("electronics_migration_quarantine_list_page", quarantine_list_page);
  table.add("electronics_migration_quarantine_retry", quarantine_retry);
  table.add("electronics_migration_quarantine_dismiss", quarantine_dismiss);
}

}  // namespace pos::electronics
