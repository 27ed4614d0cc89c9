// The parts ledger of a repair: the list of parts in use, and the sync that
// moves shelf stock. Both are window commands. The list shows what a repair
// consumed, so it needs the service-order or phone-register area; the sync
// moves stock and keeps its own key. The session user signs every ledger
// change; the page's "operator" text is read but decides nothing.
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "phone/shop/repair_parts_store.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> repair_parts_list(CommandContext& ctx) {
  const auto service_order_id = TRY(ctx.arg<std::int64_t>("serviceOrderId"));
  TRY(ctx.require_any_permission({"service_orders", "phone_register"}));
  return CommandAnswer::record(TRY(db_repair_parts_list(ctx.db(), service_order_id)));
}

Result<CommandAnswer> repair_parts_sync(CommandContext& ctx) {
  const auto service_order_id = TRY(ctx.arg<std::int64_t>("serviceOrderId"));
  const auto parts = TRY(ctx.arg<std::vector<RepairPartInput>>("parts"));
  TRY(ctx.arg<std::string>("operator"));
  const auto user = TRY(ctx.require_permission("inventory_manage"));
  TRY(db_repair_parts_sync(ctx.db(), service_order_id, parts, user.name, ctx.now()));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_repair_parts_commands(commands::CommandTable& table) {
  table.add("repair_parts_list", repair_parts_list);
  table.add("repair_parts_sync", repair_parts_sync);
}

}  // namespace pos::phone
