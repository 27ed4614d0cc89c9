// The reads of the restaurant order model: one order, its items, its event
// timeline, the kitchen's queue, and a table's active order. They change
// nothing; each takes the connection for one query.
#include <cstdint>
#include <optional>

#include "commands/command_answer.hpp"
#include "commands/command_context.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_store.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// The kitchen queue's length when the page names none.
constexpr std::int64_t kDefaultKitchenQueueLimit = 500;

Result<CommandAnswer> active_order_for_table_command(CommandContext& ctx) {
  const auto table_id = TRY(ctx.arg<std::int64_t>("tableId"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(TRY(restaurant_get_active_order_for_table(ctx.db(), table_id)));
}

Result<CommandAnswer> get_order_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json_text_from_restaurant_order(TRY(db_restaurant_get_order(ctx.db(), order_id))));
}

Result<CommandAnswer> list_order_items_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_restaurant_list_order_items(ctx.db(), order_id)));
}

Result<CommandAnswer> order_timeline_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  TRY(ctx.require_permission("restaurant.view_timeline"));
  return CommandAnswer::record(TRY(db_restaurant_get_order_timeline(ctx.db(), order_id)));
}

Result<CommandAnswer> active_kitchen_orders_command(CommandContext& ctx) {
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_session());
  return CommandAnswer::record(
      TRY(db_restaurant_list_active_kitchen_orders(ctx.db(), limit.value_or(kDefaultKitchenQueueLimit))));
}

}  // namespace

void register_order_read_commands(commands::CommandTable& table) {
  table.add("restaurant_get_active_order_for_table", active_order_for_table_command);
  table.add("restaurant_get_order", get_order_command);
  table.add("restaurant_list_order_items", list_order_items_command);
  table.add("restaurant_get_order_timeline", order_timeline_command);
  table.add("restaurant_list_active_kitchen_orders", active_kitchen_orders_command);
}

}  // namespace pos::restaurant
