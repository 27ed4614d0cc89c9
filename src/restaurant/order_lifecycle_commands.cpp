// Opening, filling, firing, advancing and reopening restaurant orders, the
// service-charge override and the link to a counter kitchen sale. Each
// command reads its arguments, runs its guard, then one order operation
// under the database lock; the acting user is always the signed-in one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_answer.hpp"
#include "commands/command_context.hpp"
#include "restaurant/order_course_store.hpp"
#include "restaurant/order_items_store.hpp"
#include "restaurant/order_kitchen_progress_store.hpp"
#include "restaurant/order_legacy_link_store.hpp"
#include "restaurant/order_lifecycle_store.hpp"
#include "restaurant/order_open_store.hpp"
#include "restaurant/order_service_charge_store.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

ActingUser actor_of(const commands::SessionUser& user) { return ActingUser{user.id, user.name, user.role}; }

Result<CommandAnswer> open_order_command(CommandContext& ctx) {
  OpenOrderRequest request;
  request.table_id = TRY(ctx.arg<std::optional<std::int64_t>>("tableId"));
  request.server_id = TRY(ctx.arg<std::optional<std::int64_t>>("serverId"));
  request.guest_count = TRY(ctx.arg<std::optional<std::int32_t>>("guestCount"));
  request.order_type = TRY(ctx.arg<std::optional<std::string>>("orderType"));
  request.currency = TRY(ctx.arg<std::optional<std::string>>("currency"));
  request.reservation_id = TRY(ctx.arg<std::optional<std::int64_t>>("reservationId"));
  const auto user = TRY(ctx.require_permission("restaurant.open_table"));
  return CommandAnswer::record(TRY(db_restaurant_open_order(ctx.db(), actor_of(user), request, ctx.now())));
}

Result<CommandAnswer> add_order_items_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto items = TRY(ctx.arg<std::vector<AddOrderItemInput>>("items"));
  const auto user = TRY(ctx.require_permission("restaurant.add_items"));
  return CommandAnswer::record(TRY(db_restaurant_add_order_items(ctx.db(), actor_of(user), order_id, items)));
}

Result<CommandAnswer> fire_course_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto course = TRY(ctx.arg<std::int32_t>("course"));
  const auto user = TRY(ctx.require_permission("restaurant.fire"));
  return CommandAnswer::record(TRY(db_restaurant_fire_course(ctx.db(), actor_of(user), order_id, course)));
}

Result<CommandAnswer> mark_items_ready_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto user = TRY(ctx.require_permission("restaurant.serve"));
  return CommandAnswer::record(TRY(db_restaurant_mark_items_ready(ctx.db(), actor_of(user), order_id)));
}

Result<CommandAnswer> mark_items_served_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto user = TRY(ctx.require_permission("restaurant.serve"));
  return CommandAnswer::record(TRY(db_restaurant_mark_items_served(ctx.db(), actor_of(user), order_id)));
}

Result<CommandAnswer> reopen_closed_order_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto window_hours = TRY(ctx.arg<std::optional<std::int64_t>>("reopenWindowHours"));
  const auto user = TRY(ctx.require_permission("restaurant.reopen"));
  return CommandAnswer::record(TRY(
      db_restaurant_reopen_closed_order(ctx.db(), actor_of(user), order_id, reason, window_hours, ctx.now())));
}

Result<CommandAnswer> update_service_charge_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto charge = TRY(ctx.arg<std::int64_t>("serviceChargeCents"));
  const auto user = TRY(ctx.require_permission("restaurant.settle"));
  return CommandAnswer::record(TRY(db_restaurant_update_service_charge(ctx.db(), actor_of(user), order_id, charge)));
}

Result<CommandAnswer> link_legacy_sale_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto sale_id = TRY(ctx.arg<std::int64_t>("legacySaleId"));
  // The link steers how a cancel treats the order: only staff who run the
  // counter kitchen may set it.
  TRY(ctx.require_permission("kitchen"));
  TRY(db_restaurant_link_legacy_sale(ctx.db(), order_id, sale_id));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_order_lifecycle_commands(commands::CommandTable& table) {
  table.add("restaurant_open_order", open_order_command);
  table.add("restaurant_add_order_items", add_order_items_command);
  table.add("restaurant_fire_course", fire_course_command);
  table.add("restaurant_mark_items_ready", mark_items_ready_command);
  table.add("restaurant_mark_items_served", mark_items_served_command);
  table.add("restaurant_reopen_closed_order", reopen_closed_order_command);
  table.add("restaurant_update_service_charge", update_service_charge_command);
  table.add("restaurant_link_legacy_sale", link_legacy_sale_command);
}

}  // namespace pos::restaurant
