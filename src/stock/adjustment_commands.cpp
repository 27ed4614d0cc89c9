// Inventory adjustments and the inventory workbook.
#include <optional>
#include <string>
#include <utility>

#include "backup/export_path.hpp"
#include "commands/guards.hpp"
#include "history/remote_approvals.hpp"
#include "stock/inventory_adjustment_approval.hpp"
#include "stock/inventory_adjustment_store.hpp"
#include "stock/inventory_export.hpp"
#include "stock/stock_commands.hpp"

namespace pos::stock {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;
using commands::SessionUser;

Result<bool> governed_by_stock_reduction_policy(db::Database& db, const SessionUser& user) {
  if (user.role == "admin") return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.request"))) return false;
  return commands::role_has_permission(db, user.id, user.role, "remote_approvals.stock_reductions");
}

// The cost is recomputed from the product and the acting user is the
// session's: the caller's "costImpact" and "adjustedBy" are read and dropped.
// The quantities are checked before an approval is claimed, so a request
// that could never apply does not use up the owner's approval; the claimed
// approval is consumed inside the adjustment's own transaction.
Result<CommandAnswer> add_inventory_adjustment(CommandContext& ctx) {
  NewInventoryAdjustment a;
  a.adjustment_id = TRY(ctx.arg<std::string>("adjustmentId"));
  a.barcode = TRY(ctx.arg<std::string>("barcode"));
  a.product_name = TRY(ctx.arg<std::string>("productName"));
  a.reason = TRY(ctx.arg<std::string>("reason"));
  a.reason_details = TRY(ctx.arg<std::string>("reasonDetails"));
  a.quantity_before = TRY(ctx.arg<std::int64_t>("quantityBefore"));
  a.quantity_change = TRY(ctx.arg<std::int64_t>("quantityChange"));
  a.quantity_after = TRY(ctx.arg<std::int64_t>("quantityAfter"));
  TRY(ctx.arg<double>("costImpact"));
  TRY(ctx.arg<std::string>("adjustedBy"));
  a.batch_id = TRY(ctx.arg<std::string>("batchId"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission("inventory.adjust"));

  const StockReductionFigures figures{a.barcode, a.quantity_before, a.quantity_change, a.quantity_after,
                                      TRY(db_product_unit_cost_cents(ctx.db(), a.barcode))};
  TRY(check_adjustment_quantities(a.quantity_before, a.quantity_change, a.quantity_after));
  std::optional<std::string> claimed;
  if (a.quantity_change < 0) {
    const bool governed = TRY(governed_by_stock_reduction_policy(ctx.db(), user));
    claimed = TRY(claim_stock_reduction_approval(ctx.db(), user.id, governed, approval_id, figures, ctx.now()));
  }

  a.cost_impact = static_cast<double>(a.quantity_change) * static_cast<double>(figures.unit_cost_cents) / 100.0;
  a.adjusted_by = user.name;
  a.adjusted_by_user_id = user.id;
  BeforeAdjustmentCommit consume;
  if (claimed)
    consume = [&](db::Connection& connection) {
      return history::consume_remote_approval_on(connection, *claimed, user.name, ctx.now());
    };
  auto id = db_add_inventory_adjustment(ctx.db(), a, consume);
  if (!id) {
    if (claimed) history::cancel_executing_approval(ctx.db(), *claimed, ctx.now());
    return std::unexpected(id.error());
  }
  return CommandAnswer(json::Value(*id));
}

Result<CommandAnswer> get_all_inventory_adjustments(CommandContext& ctx) {
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  const auto offset = TRY(ctx.arg<std::int64_t>("offset"));
  TRY(ctx.require_permission("inventory"));
  return CommandAnswer(TRY(db_get_all_inventory_adjustments(ctx.db(), limit, offset)));
}

// The workbook, the memory-hard key derivation and the file write take a
// while: the work answers from the blocking pool.
Result<CommandAnswer> export_inventory(CommandContext& ctx) {
  auto file_path = TRY(ctx.arg<std::string>("filePath"));
  auto passphrase = TRY(ctx.arg<std::string>("passphrase"));
  TRY(ctx.require_permission("products"));
  return ctx.answer_from_pool(
      [db = ctx.db(), file_path = std::move(file_path), passphrase = std::move(passphrase)]() mutable
      -> Result<CommandAnswer> {
        const auto path = TRY(export_inventory_file(db, backup::system_known_folders(), file_path, passphrase));
        return CommandAnswer(json::Value(backup::export_path_text(path)));
      },
      "Failed to export inventory: ");
}

}  // namespace

void register_adjustment_commands(commands::CommandTable& table) {
  table.add("add_inventory_adjustment", add_inventory_adjustment);
  table.add("get_all_inventory_adjustments", get_all_inventory_adjustments);
  table.add("export_inventory", export_inventory);
}

}  // namespace pos::stock
