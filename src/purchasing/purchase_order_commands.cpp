// Purchase orders from the user interface: creation and status changes under
// the caller's idempotency key, the list page, one order, its receipts.
#include <optional>
#include <string>

#include "commands/command_context.hpp"
#include "purchasing/purchase_order_list_page.hpp"
#include "purchasing/purchase_order_operations.hpp"
#include "purchasing/purchase_order_receipts_list.hpp"
#include "purchasing/purchasing_commands.hpp"

namespace pos::purchasing {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kViewKey = "purchase_orders";
constexpr std::string_view kCreateKey = "purchase_orders.create";

Result<CommandAnswer> purchase_order_create(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<CreatePurchaseOrderInput>("input"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission(kCreateKey));
  return CommandAnswer::record(
      TRY(db_purchase_order_create(ctx.db(), input, key, PoActor{user.id, user.name}, ctx.now())));
}

Result<CommandAnswer> purchase_order_transition(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission(kCreateKey));
  return CommandAnswer::record(TRY(db_purchase_order_transition(ctx.db(), id, expected_version, status, key,
                                                                PoActor{user.id, user.name}, ctx.now())));
}

Result<CommandAnswer> purchase_order_list_page(CommandContext& ctx) {
  PurchaseOrderPageQuery query;
  query.limit = TRY(ctx.arg<std::int64_t>("limit"));
  query.status = TRY(ctx.arg<std::optional<std::string>>("status"));
  query.search = TRY(ctx.arg<std::optional<std::string>>("search"));
  query.before_updated_at = TRY(ctx.arg<std::optional<std::string>>("beforeUpdatedAt"));
  query.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::record(TRY(db_purchase_order_list_page(ctx.db(), query)));
}

Result<CommandAnswer> purchase_order_get(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::record(TRY(db_purchase_order_get(ctx.db(), id)));
}

// Receipts name suppliers and what was paid for: they need the viewing key
// like every other purchase-order read.
Result<CommandAnswer> list_grns_for_po(CommandContext& ctx) {
  const auto po_id = TRY(ctx.arg<std::string>("poId"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer(TRY(db_list_grns_for_po(ctx.db(), po_id)));
}

}  // namespace

void register_purchase_order_commands(commands::CommandTable& table) {
  table.add("purchase_order_create", purchase_order_create);
  table.add("purchase_order_transition", purchase_order_transition);
  table.add("purchase_order_list_page", purchase_order_list_page);
  table.add("purchase_order_get", purchase_order_get);
  table.add("list_grns_for_po", list_grns_for_po);
}

}  // namespace pos::purchasing
