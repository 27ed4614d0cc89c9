// The technician register: list, create-or-update, deactivate.
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "phone/shop/phone_shop_command_args.hpp"
#include "phone/shop/technician_store.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> technicians_list(CommandContext& ctx) {
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(json::Value(TRY(db_phone_shop_technicians_list(ctx.db()))));
}

Result<CommandAnswer> technician_upsert(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto expected_version = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(
      TRY(db_phone_shop_technician_upsert(ctx.db(), shop_user(user), shop_clock(ctx), record, expected_version)));
}

Result<CommandAnswer> technician_deactivate(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(
      TRY(db_phone_shop_technician_deactivate(ctx.db(), shop_user(user), shop_clock(ctx), id, expected_version)));
}

}  // namespace

void register_technician_commands(commands::CommandTable& table) {
  table.add("phone_shop_technicians_list", technicians_list);
  table.add("phone_shop_technician_upsert", technician_upsert);
  table.add("phone_shop_technician_deactivate", technician_deactivate);
}

}  // namespace pos::phone
