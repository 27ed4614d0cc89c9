// Waste commands: the log of written-off stock, its photo evidence and the
// figures drawn from it.
#include "stock/stock_commands.hpp"
#include "stock/waste_dossier_store.hpp"
#include "stock/waste_evidence.hpp"
#include "stock/waste_intelligence_store.hpp"
#include "stock/waste_store.hpp"

namespace pos::stock {
namespace {

using commands::CommandContext;

constexpr std::string_view kWasteAddKey = "waste_tracking.add";
constexpr std::string_view kInventoryManageKey = "inventory.manage";

Result<json::Value> add_waste_entry(CommandContext& ctx) {
  auto entry = TRY(ctx.arg<json::Value>("entry"));
  const auto user = TRY(ctx.require_any_permission({kWasteAddKey, kInventoryManageKey}));
  // The recorder is whoever is signed in, whatever the entry says.
  if (entry.is_object()) entry.as_object().set("recorded_by_id", json::Value(user.id));
  return json::Value(TRY(db_add_waste_entry(ctx.db(), entry, ctx.now())));
}

Result<json::Value> delete_waste_entry(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("entryId"));
  TRY(ctx.require_permission(kInventoryManageKey));
  return db_delete_waste_entry(ctx.db(), id, ctx.now());
}

Result<json::Value> get_waste_entries(CommandContext& ctx) {
  const auto start = TRY(ctx.arg<std::optional<std::string>>("startDate"));
  const auto end = TRY(ctx.arg<std::optional<std::string>>("endDate"));
  TRY(ctx.require_session());
  return db_get_waste_entries(ctx.db(), start, end);
}

Result<json::Value> get_waste_entries_page(CommandContext& ctx) {
  WastePageFilter filter;
  filter.start_date = TRY(ctx.arg<std::optional<std::string>>("startDate"));
  filter.end_date = TRY(ctx.arg<std::optional<std::string>>("endDate"));
  filter.reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  filter.zone_id = TRY(ctx.arg<std::optional<std::string>>("zoneId"));
  filter.search = TRY(ctx.arg<std::optional<std::string>>("search"));
  filter.limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit")).value_or(50);
  filter.offset = TRY(ctx.arg<std::optional<std::int64_t>>("offset")).value_or(0);
  TRY(ctx.require_session());
  return db_get_waste_entries_page(ctx.db(), filter);
}

Result<json::Value> save_waste_evidence_command(CommandContext& ctx) {
  const auto data_url = TRY(ctx.arg<std::string>("dataUrl"));
  TRY(ctx.require_any_permission({kWasteAddKey, kInventoryManageKey}));
  return json::Value(TRY(save_waste_evidence(ctx.services().data_dir, data_url, ctx.now())));
}

Result<json::Value> read_waste_evidence_command(CommandContext& ctx) {
  const auto path = TRY(ctx.arg<std::string>("path"));
  TRY(ctx.require_session());
  return json::Value(TRY(read_waste_evidence(ctx.services().data_dir, path)));
}

Result<json::Value> get_waste_intelligence(CommandContext& ctx) {
  const auto window = TRY(ctx.arg<std::optional<std::int64_t>>("windowDays")).value_or(30);
  const auto horizon = TRY(ctx.arg<std::optional<std::int64_t>>("horizonDays")).value_or(30);
  TRY(ctx.require_session());
  return db_get_waste_intelligence(ctx.db(), window, horizon, ctx.now());
}

Result<json::Value> get_product_waste_dossier(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_session());
  return db_get_product_waste_dossier(ctx.db(), barcode, ctx.now());
}

}  // namespace

void register_waste_commands(commands::CommandTable& table) {
  table.add("add_waste_entry", add_waste_entry);
  table.add("delete_waste_entry", delete_waste_entry);
  table.add("get_waste_entries", get_waste_entries);
  table.add("get_waste_entries_page", get_waste_entries_page);
  table.add("save_waste_evidence", save_waste_evidence_command);
  table.add("read_waste_evidence", read_waste_evidence_command);
  table.add("get_waste_intelligence", get_waste_intelligence);
  table.add("get_product_waste_dossier", get_product_waste_dossier);
}

}  // namespace pos::stock
