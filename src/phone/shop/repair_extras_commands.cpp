// The extras of a repair order: get, create-or-update, a page.
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "phone/shop/phone_shop_command_args.hpp"
#include "phone/shop/repair_extras_store.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> repair_extras_get(CommandContext& ctx) {
  const auto service_order_id = TRY(ctx.arg<std::string>("serviceOrderId"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(TRY(db_phone_shop_repair_extras_get(ctx.db(), service_order_id)));
}

Result<CommandAnswer> repair_extras_upsert(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto expected_version = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(
      TRY(db_phone_shop_repair_extras_upsert(ctx.db(), shop_user(user), shop_clock(ctx), record, expected_version)));
}

Result<CommandAnswer> repair_extras_list_page(CommandContext& ctx) {
  const auto page = TRY(read_page_request(ctx));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(TRY(db_phone_shop_repair_extras_list_page(ctx.db(), page)));
}

}  // namespace

void register_repair_extras_commands(commands::CommandTable& table) {
  table.add("phone_shop_repair_extras_get", repair_extras_get);
  table.add("phone_shop_repair_extras_upsert", repair_extras_upsert);
  table.add("phone_shop_repair_extras_list_page", repair_extras_list_page);
}

}  // namespace pos::phone
