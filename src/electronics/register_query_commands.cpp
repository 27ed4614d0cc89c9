// Listing, lookup and audit history of the register; the warranty claims and
// the quarantine review register their own commands from here.
#include "db/db_error.hpp"
#include "electronics/electronics_claim_commands.hpp"
#include "electronics/electronics_commands.hpp"
#include "electronics/electronics_history_store.hpp"
#include "electronics/electronics_list_store.hpp"
#include "electronics/electronics_lookup_store.hpp"
#include "electronics/electronics_quarantine_commands.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

using commands::CommandContext;

constexpr std::string_view kPermission = "electronics_register";

// The cursor's id travels as text: blank is no cursor id, anything else must
// be a whole signed 64-bit number.
Result<std::optional<std::int64_t>> parse_before_id(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = phone::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  const auto id = phone::parse_strict_i64(trimmed);
  if (!id) return db::sql_invalid_input_error_copy("invalid before_id: " + std::string(trimmed));
  return id;
}

Result<commands::CommandAnswer> list(CommandContext& ctx) {
  ElectronicsListQuery query;
  query.include_deleted = TRY(ctx.arg<bool>("includeDeleted"));
  TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(db_electronics_register_list_page(ctx.db(), query)));
}

Result<commands::CommandAnswer> list_page(CommandContext& ctx) {
  ElectronicsListQuery query;
  query.limit = TRY(ctx.arg<std::int64_t>("limit"));
  query.before_updated_at = TRY(ctx.arg<std::optional<std::string>>("beforeUpdatedAt"));
  const auto before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  query.as_of_updated_at = TRY(ctx.arg<std::optional<std::string>>("asOfUpdatedAt"));
  query.include_deleted = TRY(ctx.arg<std::optional<bool>>("includeDeleted")).value_or(false);
  query.lifecycle = TRY(ctx.arg<std::optional<std::string>>("lifecycle"));
  query.search = TRY(ctx.arg<std::optional<std::string>>("search"));
  TRY(ctx.require_permission(kPermission));
  query.before_id = TRY(parse_before_id(before_id));
  return commands::CommandAnswer(TRY(db_electronics_register_list_page(ctx.db(), query)));
}

Result<commands::CommandAnswer> get_by_serial(CommandContext& ctx) {
  const auto identifier = TRY(ctx.arg<std::string>("identifier"));
  TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(db_electronics_register_get_by_serial(ctx.db(), identifier)));
}

Result<commands::CommandAnswer> audit_list_page(CommandContext& ctx) {
  ElectronicsAuditQuery query;
  query.limit = TRY(ctx.arg<std::int64_t>("limit"));
  query.before_at = TRY(ctx.arg<std::optional<std::string>>("beforeCreatedAt"));
  query.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  query.electronics_id = TRY(ctx.arg<std::optional<std::int64_t>>("electronicsId"));
  TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(db_electronics_audit_list_page(ctx.db(), query)));
}

}  // namespace

void register_register_query_commands(commands::CommandTable& table) {
  table.add("electronics_register_list", list);
  table.add("electronics_register_list_page", list_page);
  table.add("electronics_register_get_by_serial", get_by_serial);
  table.add("electronics_audit_list_page", audit_list_page);
  register_claim_commands(table);
  register_quarantine_commands(table);
}

}  // namespace pos::electronics
