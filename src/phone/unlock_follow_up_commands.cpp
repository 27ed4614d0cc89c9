// Carrier-unlock follow-ups: set, read, list the due ones, clear many. Every
// command needs "phone_register".
#include <optional>
#include <string>
#include <vector>

#include "phone/registration_lookup_commands.hpp"
#include "phone/unlock_follow_up_store.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> set_unlock_followup(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto date = TRY(ctx.arg<std::optional<std::string>>("date"));
  TRY(ctx.require_permission("phone_register"));
  TRY(db_set_unlock_follow_up(ctx.db(), id, date));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_unlock_followup(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("phone_register"));
  const auto date = TRY(db_get_unlock_follow_up(ctx.db(), id));
  return CommandAnswer(date ? json::Value(*date) : json::Value());
}

Result<CommandAnswer> get_pending_unlocks(CommandContext& ctx) {
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer::record(TRY(db_pending_unlock_follow_ups(ctx.db())));
}

Result<CommandAnswer> carrier_unlock_bulk_mark(CommandContext& ctx) {
  const auto ids = TRY(ctx.arg<std::vector<std::int64_t>>("ids"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(json::Value(TRY(db_clear_unlock_follow_ups(ctx.db(), ids))));
}

}  // namespace

void register_unlock_follow_up_commands(commands::CommandTable& table) {
  table.add("phone_registration_set_unlock_followup", set_unlock_followup);
  table.add("phone_registration_get_unlock_followup", get_unlock_followup);
  table.add("phone_registration_get_pending_unlocks", get_pending_unlocks);
  table.add("carrier_unlock_bulk_mark", carrier_unlock_bulk_mark);
}

}  // namespace pos::phone
