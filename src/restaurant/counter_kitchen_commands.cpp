// Counter kitchen orders kept on sales and their kitchen states.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/stock_store.hpp"
#include "checkout/sale_item.hpp"
#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "commands/permission_denied_audit.hpp"
#include "restaurant/counter_kitchen_store.hpp"
#include "restaurant/kds_viewer_url.hpp"
#include "restaurant/kitchen_order_status_store.hpp"
#include "restaurant/order_lifecycle_store.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kPriceOverride = "checkout.price_override";

// Lines sent below their catalogue price need the checkout key and either the
// override key or the right to ask the owner for price changes.
Result<void> check_price_overrides(CommandContext& ctx, const commands::SessionUser& user,
                                   const std::vector<checkout::SaleItem>& lines) {
  const auto totals = TRY(catalog::get_catalog_unit_price_cents(ctx.db(), lines));
  if (totals.price_reduction_cents <= 0) return {};
  TRY(ctx.require_permission("checkout"));
  auto holds = [&](std::string_view key) { return commands::role_has_permission(ctx.db(), user.id, user.role, key); };
  if (TRY(holds(kPriceOverride))) return {};
  if (TRY(holds("remote_approvals.request")) && TRY(holds("remote_approvals.price_changes"))) return {};
  commands::audit_permission_denied(ctx.db(), user, kPriceOverride, ctx.now());
  return fail("Permission denied: " + std::string(kPriceOverride), ErrorKind::PermissionDenied);
}

Result<CommandAnswer> create_kitchen_order(CommandContext& ctx) {
  NewKitchenOrder order;
  order.device_id = TRY(ctx.arg<std::string>("deviceId"));
  order.lines = TRY(ctx.arg<std::vector<checkout::SaleItem>>("items"));
  order.table_number = TRY(ctx.arg<std::optional<std::string>>("tableNumber"));
  order.order_type = TRY(ctx.arg<std::string>("orderType"));
  order.order_notes = TRY(ctx.arg<std::optional<std::string>>("orderNotes"));
  order.item_notes = TRY(ctx.arg<std::vector<ItemNote>>("itemNotes"));
  const auto user = TRY(ctx.require_permission("kitchen"));
  TRY(check_price_overrides(ctx, user, order.lines));
  return CommandAnswer(json::Value(TRY(db_create_kitchen_order(ctx.db(), order))));
}

Result<CommandAnswer> get_kitchen_orders(CommandContext& ctx) {
  const auto status_filter = TRY(ctx.arg<std::optional<std::string>>("statusFilter"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_kitchen_orders(ctx.db(), status_filter)));
}

Result<CommandAnswer> cancel_kitchen_order(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto kind_text = TRY(ctx.arg<std::optional<std::string>>("orderKind"));
  const auto kind = TRY(parse_kitchen_order_kind(kind_text.value_or("sale")));
  TRY(ctx.require_permission("kitchen.update"));
  TRY(db_cancel_kitchen_order(ctx.db(), kind, order_id, reason, cancel_order));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> partial_cancel_kitchen_items(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto cancellations = TRY(ctx.arg<std::vector<KitchenLineCancel>>("cancellations"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  TRY(ctx.require_permission("kitchen.update"));
  TRY(db_partial_cancel_kitchen_items(ctx.db(), order_id, cancellations, reason));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_order_kitchen_status(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto new_status = TRY(ctx.arg<std::string>("newStatus"));
  TRY(ctx.require_permission("kitchen.update"));
  TRY(db_update_order_kitchen_status(ctx.db(), order_id, new_status, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_kitchen_item_status(CommandContext& ctx) {
  const auto item_id = TRY(ctx.arg<std::int64_t>("itemId"));
  const auto new_status = TRY(ctx.arg<std::string>("newStatus"));
  TRY(ctx.require_permission("kitchen.update"));
  TRY(db_update_kitchen_item_status(ctx.db(), item_id, new_status, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_kds_viewer_url(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer(
      json::Value(kds_viewer_url(lan_display_host(lan_host_lookup()), ctx.services().kds_token)));
}

}  // namespace

void register_counter_kitchen_commands(commands::CommandTable& table) {
  table.add("create_kitchen_order", create_kitchen_order);
  table.add("get_kitchen_orders", get_kitchen_orders);
  table.add("cancel_kitchen_order", cancel_kitchen_order);
  table.add("partial_cancel_kitchen_items", partial_cancel_kitchen_items);
  table.add("update_order_kitchen_status", update_order_kitchen_status);
  table.add("update_kitchen_item_status", update_kitchen_item_status);
  table.add("get_kds_viewer_url", get_kds_viewer_url);
}

}  // namespace pos::restaurant
