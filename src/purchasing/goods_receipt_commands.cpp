// Commands of goods receipts: the atomic receipt and the retired one-step
// receipt that only refuses.
#include "json/json.hpp"
#include "purchasing/goods_receipt_store.hpp"
#include "purchasing/purchasing_commands.hpp"

namespace pos::purchasing {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kReceiveKey = "purchase_orders.receive";

Result<CommandAnswer> purchase_order_receive(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<ReceivePurchaseOrderInput>("input"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission(kReceiveKey));
  auto text = TRY(db_purchase_order_receive(ctx.db(), input, key, ReceiptActor{user.id, user.name}, ctx.now()));
  return CommandAnswer::json_text(std::move(text));
}

// Receiving in two calls could leave stock raised without its receipt; the
// old entry point stays only to say so.
Result<CommandAnswer> create_grn(CommandContext& ctx) {
  TRY(ctx.arg<std::string>("poId"));
  TRY(ctx.arg<std::int64_t>("supplierId"));
  TRY(ctx.arg<std::string>("supplierName"));
  TRY(ctx.arg<std::string>("lines"));
  TRY(ctx.arg<std::string>("receivedBy"));
  TRY(ctx.arg<std::string>("notes"));
  TRY(ctx.require_permission(kReceiveKey));
  return fail("PURCHASE_ORDER_RECEIVING_REQUIRES_ATOMIC_COMMAND");
}

}  // namespace

void register_goods_receipt_commands(commands::CommandTable& table) {
  table.add("purchase_order_receive", purchase_order_receive);
  table.add("create_grn", create_grn);
}

}  // namespace pos::purchasing
