// The order reads the dining room's screens call before the order commands
// exist: a table's active order.
#include "commands/command_answer.hpp"
#include "commands/command_context.hpp"
#include "restaurant/order_store.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {
namespace {

Result<commands::CommandAnswer> active_order_for_table_command(commands::CommandContext& ctx) {
  const auto table_id = TRY(ctx.arg<std::int64_t>("tableId"));
  TRY(ctx.require_session());
  return commands::CommandAnswer::json_text(TRY(restaurant_get_active_order_for_table(ctx.db(), table_id)));
}

}  // namespace

void register_order_read_commands(commands::CommandTable& table) {
  table.add("restaurant_get_active_order_for_table", active_order_for_table_command);
}

}  // namespace pos::restaurant
