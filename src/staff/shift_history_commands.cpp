// Worked-time history: one's own shifts and exceptions once signed in; other
// people's need a viewing key.
#include "commands/command_context.hpp"
#include "staff/shift_history_store.hpp"
#include "staff/time_shift_clock.hpp"
#include "staff/time_shift_command_groups.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;
using commands::SessionUser;

Result<json::Value> get_user_shifts(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  const SessionUser me = TRY(ctx.require_session());
  if (user_id != me.id) TRY(ctx.require_any_permission({kViewOthersKey, kManageKey}));
  return db_get_user_shifts(ctx.db(), user_id, days, ctx.now());
}

Result<json::Value> get_team_shift_history(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  TRY(ctx.require_any_permission({kViewOthersKey, kManageKey}));
  return db_get_team_shift_history(ctx.db(), days, ctx.now());
}

Result<json::Value> get_shift_exceptions(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::optional<std::int64_t>>("userId"));
  const auto since = TRY(ctx.arg<std::optional<std::string>>("sinceIso"));
  const SessionUser me = TRY(ctx.require_session());
  if (!user_id || *user_id != me.id) TRY(ctx.require_any_permission({kViewOthersKey, "accounts.view_others"}));
  return db_get_shift_exceptions(ctx.db(), user_id, since);
}

}  // namespace

void register_shift_history_commands(commands::CommandTable& table) {
  table.add("get_user_shifts", get_user_shifts);
  table.add("get_team_shift_history", get_team_shift_history);
  table.add("get_shift_exceptions", get_shift_exceptions);
}

}  // namespace pos::staff
