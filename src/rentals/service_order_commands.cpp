// The repair-ticket commands, and the events that tell the customer where
// their repair stands.
#include "base/time_text.hpp"
#include "checkout/sale_notifications.hpp"
#include "rentals/rentals_commands.hpp"
#include "rentals/service_order_parts.hpp"
#include "rentals/service_order_store.hpp"

namespace pos::rentals {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// Handed over after the write committed; the dispatcher never fails the call.
void announce(CommandContext& ctx, std::string_view type, const ServiceOrder& order, bool with_problem) {
  json::Object event;
  event.set("ticket", json::Value(order.ticket_number));
  event.set("customer", json::Value(order.customer_name));
  event.set("item", json::Value(order.item_name));
  if (with_problem) event.set("problem", json::Value(order.problem_description));
  checkout::notify_owner(ctx.services(), type, json::Value(std::move(event)));
}

Result<CommandAnswer> service_order_create(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<ServiceOrderInput>("input"));
  TRY(ctx.require_permission("service_orders.add"));
  const auto order = TRY(db_service_order_create(ctx.db(), input, ctx.now()));
  announce(ctx, "repair.received", order, true);
  return CommandAnswer::record(order);
}

Result<CommandAnswer> service_order_update(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto update = TRY(ctx.arg<ServiceOrderUpdate>("update"));
  TRY(ctx.require_permission("service_orders.edit"));
  return CommandAnswer::record(TRY(db_service_order_update(ctx.db(), id, update, ctx.now())));
}

Result<CommandAnswer> service_order_update_status(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  TRY(ctx.require_permission("service_orders.edit"));
  const auto order = TRY(update_service_order_status(ctx.db(), id, status, ctx.now()));
  // The event follows the status answered, so a repeated "completed" tells again.
  if (order.status == "completed") announce(ctx, "repair.ready", order, false);
  if (order.status == "delivered") announce(ctx, "repair.delivered", order, false);
  return CommandAnswer::record(order);
}

Result<CommandAnswer> service_order_delete(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("service_orders.delete"));
  TRY(db_service_order_delete(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> service_order_get_all(CommandContext& ctx) {
  TRY(ctx.require_permission("service_orders"));
  return CommandAnswer::record(TRY(db_service_order_get_all(ctx.db())));
}

Result<CommandAnswer> service_order_record_parts_usage(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("serviceOrderId"));
  const auto parts = TRY(ctx.arg<std::vector<RepairPartInput>>("parts"));
  // Read so that a mistyped value is refused; the ledger names the signed-in
  // user, never a name the page sends.
  TRY(ctx.arg<std::optional<std::string>>("deductedBy"));
  const auto user = TRY(ctx.require_permission("service_orders"));
  TRY(db_service_order_record_parts_usage(ctx.db(), order_id, parts, user.name, rfc3339_utc(ctx.now())));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_service_order_commands(commands::CommandTable& table) {
  table.add("service_order_create", service_order_create);
  table.add("service_order_update", service_order_update);
  table.add("service_order_update_status", service_order_update_status);
  table.add("service_order_delete", service_order_delete);
  table.add("service_order_get_all", service_order_get_all);
  table.add("service_order_record_parts_usage", service_order_record_parts_usage);
}

}  // namespace pos::rentals
