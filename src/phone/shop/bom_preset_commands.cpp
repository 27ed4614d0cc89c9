// Parts presets: list, create-or-update, delete.
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "phone/shop/bom_preset_store.hpp"
#include "phone/shop/phone_shop_command_args.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> parts_bom_list(CommandContext& ctx) {
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(json::Value(TRY(db_phone_shop_parts_bom_list(ctx.db()))));
}

Result<CommandAnswer> parts_bom_upsert(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto expected_version = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(
      TRY(db_phone_shop_parts_bom_upsert(ctx.db(), shop_user(user), shop_clock(ctx), record, expected_version)));
}

Result<CommandAnswer> parts_bom_delete(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  TRY(db_phone_shop_parts_bom_delete(ctx.db(), shop_user(user), shop_clock(ctx), id, expected_version));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_bom_preset_commands(commands::CommandTable& table) {
  table.add("phone_shop_parts_bom_list", parts_bom_list);
  table.add("phone_shop_parts_bom_upsert", parts_bom_upsert);
  table.add("phone_shop_parts_bom_delete", parts_bom_delete);
}

}  // namespace pos::phone
