// The controlled-substance log: entries by hand, the list, and deletion
// where the shop has switched it on.
#include "pharmacy/controlled_log_store.hpp"
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kDispense = "checkout.dispense_rx";

// Who dispensed is the signed-in user, whatever the entry names.
Result<CommandAnswer> add_controlled_substance_entry(CommandContext& ctx) {
  auto entry = TRY(ctx.arg<ControlledSubstanceLog>("entry"));
  const auto user = TRY(ctx.require_permission(kDispense));
  entry.dispensed_by = user.name;
  return CommandAnswer(json::Value(TRY(db_add_controlled_substance_entry(ctx.db(), entry, ctx.now()))));
}

Result<CommandAnswer> list_controlled_substance_entries(CommandContext& ctx) {
  ControlledLogFilter filter;
  filter.from = TRY(ctx.arg<std::optional<std::string>>("from"));
  filter.to = TRY(ctx.arg<std::optional<std::string>>("to"));
  filter.product_barcode = TRY(ctx.arg<std::optional<std::string>>("productBarcode"));
  filter.limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  filter.offset = TRY(ctx.arg<std::optional<std::int64_t>>("offset"));
  TRY(ctx.require_permission(kDispense));
  return CommandAnswer::record(TRY(db_list_controlled_substance_entries(ctx.db(), filter)));
}

Result<CommandAnswer> soft_delete_controlled_substance_entry(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("settings.manage"));
  TRY(db_soft_delete_controlled_substance_entry(ctx.db(), id, ctx.now()));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_controlled_log_commands(commands::CommandTable& table) {
  table.add("add_controlled_substance_entry", add_controlled_substance_entry);
  table.add("list_controlled_substance_entries", list_controlled_substance_entries);
  table.add("soft_delete_controlled_substance_entry", soft_delete_controlled_substance_entry);
}

}  // namespace pos::pharmacy
