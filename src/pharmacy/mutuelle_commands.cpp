// Health insurers and the claims of insured sales. Window commands only.
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "pharmacy/claims_export.hpp"
#include "pharmacy/claims_store.hpp"
#include "pharmacy/mutuelle_store.hpp"
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kViewKey = "pharmacy.mutuelles.view";
constexpr std::string_view kManageKey = "pharmacy.mutuelles.manage";

Result<CommandAnswer> list_mutuelles(CommandContext& ctx) {
  const auto include_inactive = TRY(ctx.arg<std::optional<bool>>("includeInactive"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::json_text(json::to_text(TRY(db_list_mutuelles(ctx.db(), include_inactive.value_or(false)))));
}

Result<CommandAnswer> get_mutuelle(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::json_text(json::to_text(TRY(db_get_mutuelle(ctx.db(), id))));
}

Result<CommandAnswer> upsert_mutuelle(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<Mutuelle>("mutuelle"));
  TRY(ctx.require_permission(kManageKey));
  return CommandAnswer(json::Value(TRY(db_upsert_mutuelle(ctx.db(), record, ctx.now()))));
}

Result<CommandAnswer> delete_mutuelle(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kManageKey));
  TRY(db_delete_mutuelle(ctx.db(), id, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> list_mutuelle_claims(CommandContext& ctx) {
  const auto mutuelle_id = TRY(ctx.arg<std::int64_t>("mutuelleId"));
  const auto from = TRY(ctx.arg<std::string>("fromDate"));
  const auto to = TRY(ctx.arg<std::string>("toDate"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::json_text(json::to_text(TRY(db_list_mutuelle_claims(ctx.db(), mutuelle_id, from, to, status))));
}

// The file write answers from the blocking pool.
Result<CommandAnswer> export_mutuelle_claims_csv(CommandContext& ctx) {
  const auto mutuelle_id = TRY(ctx.arg<std::int64_t>("mutuelleId"));
  auto from = TRY(ctx.arg<std::string>("fromDate"));
  auto to = TRY(ctx.arg<std::string>("toDate"));
  auto path = TRY(ctx.arg<std::string>("filePath"));
  TRY(ctx.require_permission("pharmacy.mutuelles.export_claims"));
  return ctx.answer_from_pool(
      [db = ctx.db(), mutuelle_id, from = std::move(from), to = std::move(to),
       path = std::move(path)]() -> Result<CommandAnswer> {
        return CommandAnswer(json::Value(TRY(db_export_mutuelle_claims_csv(db, mutuelle_id, from, to, path))));
      },
      "");
}

Result<CommandAnswer> mark_mutuelle_claims_status(CommandContext& ctx) {
  const auto sale_ids = TRY(ctx.arg<std::vector<std::int64_t>>("saleIds"));
  const auto status = TRY(ctx.arg<std::string>("newStatus"));
  TRY(ctx.require_permission(kManageKey));
  return CommandAnswer(json::Value(TRY(db_mark_mutuelle_claims_status(ctx.db(), sale_ids, status))));
}

}  // namespace

void register_mutuelle_commands(commands::CommandTable& table) {
  table.add("list_mutuelles", list_mutuelles);
  table.add("get_mutuelle", get_mutuelle);
  table.add("upsert_mutuelle", upsert_mutuelle);
  table.add("delete_mutuelle", delete_mutuelle);
  table.add("list_mutuelle_claims", list_mutuelle_claims);
  table.add("export_mutuelle_claims_csv", export_mutuelle_claims_csv);
  table.add("mark_mutuelle_claims_status", mark_mutuelle_claims_status);
}

}  // namespace pos::pharmacy
