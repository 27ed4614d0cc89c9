// Taking sales out of the books, listing and restoring them, and giving a
// sale to another cashier.
#include <optional>
#include <string>

#include "base/log.hpp"
#include "checkout/sale_notifications.hpp"
#include "db/statement.hpp"
#include "history/remote_approvals.hpp"
#include "sales/sale_deletion_approval.hpp"
#include "sales/sale_deletion_store.hpp"
#include "sales/sale_record.hpp"
#include "sales/sales_commands.hpp"

namespace pos::sales {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

void announce_deletion(CommandContext& ctx, const DeletedSale& deleted, const std::string& deleted_by) {
  const auto currency = checkout::shop_currency_code(ctx.db());
  const json::Value reason = deleted.deleted_reason ? json::Value(*deleted.deleted_reason) : json::Value();
  checkout::notify_owner(ctx.services(), "sale.refunded",
         json::Value::object({{"sale_id", deleted.original_sale_id},
                              {"total", deleted.total_amount},
                              {"currency", currency},
                              {"reason", reason}}));
  checkout::notify_owner(ctx.services(), "sale.void",
         json::Value::object({{"sale_id", deleted.original_sale_id},
                              {"total", deleted.total_amount},
                              {"currency", currency},
                              {"cashier", deleted_by},
                              {"reason", reason}}));
}

Result<CommandAnswer> delete_sale(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission("sales.delete"));
  TRY(ctx.require_sale_access(sale_id));

  const auto total_cents = TRY(select_sale_total_cents(ctx.db(), sale_id));
  const auto claimed = TRY(claim_sale_void_approval(ctx.db(), user, approval_id, sale_id, total_cents, ctx.now()));
  // The approval is consumed inside the deletion's transaction: the sale
  // never leaves the books with its approval still open, and a consume that
  // fails takes the deletion back with it.
  BeforeDeletionCommit consume;
  if (claimed)
    consume = [&](db::Connection& connection) {
      return history::consume_remote_approval_on(connection, *claimed, user.name, ctx.now());
    };
  auto deleted = db_delete_sale(ctx.db(), {sale_id, reason, user.name, ctx.now()}, consume);
  if (!deleted) {
    // One approval serves one attempt.
    if (claimed) history::cancel_executing_approval(ctx.db(), *claimed, ctx.now());
    return std::unexpected(deleted.error());
  }
  announce_deletion(ctx, *deleted, user.name);
  return CommandAnswer::record(*deleted);
}

Result<CommandAnswer> get_deleted_sales_history(CommandContext& ctx) {
  TRY(ctx.require_permission("sales"));
  TRY(ctx.require_permission("sales.deleted_history"));
  TRY(ctx.require_permission("sales.view_all"));
  return CommandAnswer::record(TRY(db_get_deleted_sales_history(ctx.db())));
}

Result<CommandAnswer> restore_sale(CommandContext& ctx) {
  const auto deleted_sale_id = TRY(ctx.arg<std::int64_t>("deletedSaleId"));
  TRY(ctx.require_permission("sales"));
  TRY(ctx.require_permission("sales.restore"));
  const auto user = TRY(ctx.require_permission("sales.view_all"));
  const auto restored = TRY(db_restore_sale(ctx.db(), deleted_sale_id, user.name, ctx.now()));
  // The form every sales list answers: the five values the restore sets,
  // every other key null.
  SaleRecord answer;
  answer.id = restored.id;
  answer.timestamp = restored.timestamp;
  answer.device_id = restored.device_id;
  answer.total_amount = restored.total_amount;
  answer.items_count = restored.items_count;
  return CommandAnswer::record(answer);
}

Result<CommandAnswer> assign_sale_to_user(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  const auto cashier_id = TRY(ctx.arg<std::int64_t>("cashierId"));
  const auto user = TRY(ctx.require_permission("accounts.edit"));
  TRY(db_assign_sale_to_user(ctx.db(), sale_id, cashier_id, user.name, ctx.now()));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_deletion_commands(commands::CommandTable& table) {
  table.add("delete_sale", delete_sale);
  table.add("get_deleted_sales_history", get_deleted_sales_history);
  table.add("restore_sale", restore_sale);
  table.add("assign_sale_to_user", assign_sale_to_user);
}

}  // namespace pos::sales
