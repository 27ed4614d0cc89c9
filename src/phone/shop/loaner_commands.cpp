// Loaner devices: list, create-or-update, delete. The loaners' own key or the
// phone register passes.
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "phone/shop/loaner_store.hpp"
#include "phone/shop/phone_shop_command_args.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kKey = "phone_shop.loaners";

Result<CommandAnswer> loaners_list(CommandContext& ctx) {
  TRY(ctx.require_permission_or_phone_register(kKey));
  return CommandAnswer(json::Value(TRY(db_phone_shop_loaners_list(ctx.db()))));
}

Result<CommandAnswer> loaner_upsert(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto expected_version = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission_or_phone_register(kKey));
  return CommandAnswer(
      TRY(db_phone_shop_loaner_upsert(ctx.db(), shop_user(user), shop_clock(ctx), record, expected_version)));
}

Result<CommandAnswer> loaner_delete(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission_or_phone_register(kKey));
  TRY(db_phone_shop_loaner_delete(ctx.db(), shop_user(user), shop_clock(ctx), id, expected_version));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_loaner_commands(commands::CommandTable& table) {
  table.add("phone_shop_loaners_list", loaners_list);
  table.add("phone_shop_loaner_upsert", loaner_upsert);
  table.add("phone_shop_loaner_delete", loaner_delete);
}

}  // namespace pos::phone
