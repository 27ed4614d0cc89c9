// The clock-event log. Adding follows clocking in: one's own entries with
// "time_clock.clock_in_out", anyone else's with "time_clock.manage" as well;
// the time is the server's unless a manager records another.
#include "accounts/users_store.hpp"
#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "staff/time_entry_store.hpp"
#include "staff/time_shift_clock.hpp"
#include "staff/time_shift_command_groups.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;
using commands::SessionUser;

Result<json::Value> add_time_entry(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto user_name = TRY(ctx.arg<std::string>("userName"));
  const auto entry_type = TRY(ctx.arg<std::string>("entryType"));
  const auto timestamp = TRY(ctx.arg<std::string>("timestamp"));
  const auto notes = TRY(ctx.arg<std::string>("notes"));
  const auto location = TRY(ctx.arg<std::string>("location"));
  const auto auto_clocked = TRY(ctx.arg<bool>("autoClocked"));
  const SessionUser me = TRY(ctx.require_permission(kClockInOutKey));
  std::string name = me.name;
  bool may_set_time = true;
  if (user_id != me.id) {
    TRY(ctx.require_permission(kManageKey));
    const auto row = TRY(accounts::load_user(ctx.db(), user_id));
    name = row ? row->name : user_name;
  } else {
    may_set_time = TRY(commands::role_has_permission(ctx.db(), me.id, me.role, kManageKey));
  }
  const std::string at = TRY(decide_clock_time(timestamp, may_set_time, ctx.now()));
  return json::Value(TRY(db_add_time_entry(
      ctx.db(), NewTimeEntry{user_id, name, entry_type, at, notes, location, auto_clocked})));
}

Result<json::Value> get_time_entries(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  const SessionUser me = TRY(ctx.require_session());
  if (user_id != me.id) TRY(ctx.require_any_permission({kViewOthersKey, kManageKey}));
  return db_get_time_entries(ctx.db(), user_id, limit);
}

Result<json::Value> get_last_time_entry(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const SessionUser me = TRY(ctx.require_session());
  if (user_id != me.id) TRY(ctx.require_any_permission({kViewOthersKey, kManageKey}));
  auto entry = TRY(db_get_last_time_entry(ctx.db(), user_id));
  return entry ? std::move(*entry) : json::Value();
}

}  // namespace

void register_time_entry_commands(commands::CommandTable& table) {
  table.add("add_time_entry", add_time_entry);
  table.add("get_time_entries", get_time_entries);
  table.add("get_last_time_entry", get_last_time_entry);
}

}  // namespace pos::staff
