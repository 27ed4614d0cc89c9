// The appointment book: create-or-update, delete, a page with an optional
// status filter.
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "phone/shop/appointment_store.hpp"
#include "phone/shop/phone_shop_command_args.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> appointment_upsert(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto expected_version = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(
      TRY(db_phone_shop_appointment_upsert(ctx.db(), shop_user(user), shop_clock(ctx), record, expected_version)));
}

Result<CommandAnswer> appointment_delete(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  TRY(db_phone_shop_appointment_delete(ctx.db(), shop_user(user), shop_clock(ctx), id, expected_version));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> appointments_list_page(CommandContext& ctx) {
  const auto page = TRY(read_page_request(ctx));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(TRY(db_phone_shop_appointments_list_page(ctx.db(), page, status)));
}

}  // namespace

void register_appointment_commands(commands::CommandTable& table) {
  table.add("phone_shop_appointment_upsert", appointment_upsert);
  table.add("phone_shop_appointment_delete", appointment_delete);
  table.add("phone_shop_appointments_list_page", appointments_list_page);
}

}  // namespace pos::phone
