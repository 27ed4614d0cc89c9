// Clocking in and out, and the active-shift reads. Staff clock themselves in
// with "time_clock.clock_in_out"; anyone else's shift also takes
// "time_clock.manage", as does completing a shift a second time.
#include "accounts/users_store.hpp"
#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "staff/break_review.hpp"
#include "staff/staff_hooks.hpp"
#include "staff/time_shift_clock.hpp"
#include "staff/time_shift_command_groups.hpp"
#include "staff/time_shift_store.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;
using commands::SessionUser;

// The manager's key decides whether the caller may record a clock time other
// than the server's and complete a shift a second time.
Result<bool> holds_manager_key(CommandContext& ctx, const SessionUser& user) {
  return commands::role_has_permission(ctx.db(), user.id, user.role, kManageKey);
}

Result<json::Value> create_time_shift(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto user_name = TRY(ctx.arg<std::string>("userName"));
  const auto clock_in = TRY(ctx.arg<std::string>("clockIn"));
  const auto notes = TRY(ctx.arg<std::string>("notes"));
  const SessionUser me = TRY(ctx.require_permission(kClockInOutKey));
  std::string name = me.name;
  bool may_set_time = false;
  if (user_id != me.id) {
    TRY(ctx.require_permission(kManageKey));
    const auto row = TRY(accounts::load_user(ctx.db(), user_id));
    name = row ? row->name : user_name;
    may_set_time = true;
  } else {
    may_set_time = TRY(holds_manager_key(ctx, me));
  }
  const std::string at = TRY(decide_clock_time(clock_in, may_set_time, ctx.now()));
  const std::int64_t id = TRY(db_create_time_shift(ctx.db(), user_id, name, at, notes));
  evaluate_after_change(ctx.db(), user_id, me.name, "create_time_shift");
  return json::Value(id);
}

Result<json::Value> complete_time_shift(CommandContext& ctx) {
  const auto shift_id = TRY(ctx.arg<std::int64_t>("shiftId"));
  const auto clock_out = TRY(ctx.arg<std::string>("clockOut"));
  const auto breaks_json = TRY(ctx.arg<std::string>("breaksJson"));
  // The hours are the server's own; of the caller's figures only the overtime
  // is kept, within the worked hours. All four are still required arguments.
  TRY(ctx.arg<double>("totalHours"));
  TRY(ctx.arg<double>("breakHours"));
  TRY(ctx.arg<double>("workHours"));
  const auto overtime = TRY(ctx.arg<double>("overtimeHours"));
  const SessionUser me = TRY(ctx.require_session());

  const auto owner = TRY(get_time_shift_user_id(ctx.db(), shift_id));
  if (!owner) return fail(std::string(kShiftNotFound), ErrorKind::NotFound);
  const bool own = *owner == me.id;
  TRY(ctx.require_permission(own ? kClockInOutKey : kManageKey));
  const auto times = TRY(get_time_shift_times(ctx.db(), shift_id));
  if (!times) return fail(std::string(kShiftNotFound), ErrorKind::NotFound);
  // Completing again rewrites worked hours: a manager's correction.
  if (own && times->status != "active") TRY(ctx.require_permission(kManageKey));
  // Someone else's shift was only reachable with the manager's key.
  const bool manages = own ? TRY(holds_manager_key(ctx, me)) : true;

  const Instant now = ctx.now();
  const auto clock_in_at = read_stored_clock_time(times->clock_in);
  ShiftCompletion completion;
  completion.clock_out = TRY(decide_clock_time(clock_out, manages, now, clock_in_at));
  completion.breaks_json = breaks_json;
  if (clock_in_at) {
    const Instant clock_out_at = *parse_rfc3339(completion.clock_out);
    const auto breaks = staff_hooks().validate_shift_breaks(breaks_json, *clock_in_at, clock_out_at);
    if (!breaks) {
      audit_break_rejection(ctx.db(), shift_id, me.name, breaks.error().text(), breaks_json, now);
      return fail(std::string(kInvalidBreak), ErrorKind::InvalidInput);
    }
    const ShiftHours hours = shift_hours(*clock_in_at, clock_out_at, *breaks, overtime);
    completion.total_hours = hours.total;
    completion.break_hours = hours.breaks;
    completion.work_hours = hours.work;
    completion.overtime_hours = hours.overtime;
  }
  // Without the manager's key the shift must still be active when it is
  // written: a second clock-out that ran in between wins no re-completion.
  const bool only_while_active = !manages;
  if (auto done = db_complete_time_shift(ctx.db(), shift_id, completion, only_while_active); !done) {
    if (only_while_active && done.error().kind == ErrorKind::NotFound) TRY(ctx.require_permission(kManageKey));
    return std::unexpected(done.error());
  }
  evaluate_after_change(ctx.db(), *owner, me.name, "complete_time_shift");
  return json::Value();
}

Result<json::Value> get_active_shift_db(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const SessionUser me = TRY(ctx.require_session());
  if (user_id != me.id) TRY(ctx.require_any_permission({kViewOthersKey, kManageKey}));
  auto shift = TRY(get_active_shift(ctx.db(), user_id));
  return shift ? std::move(*shift) : json::Value();
}

Result<json::Value> get_all_active_shifts(CommandContext& ctx) {
  TRY(ctx.require_any_permission({kViewOthersKey, kManageKey}));
  return db_get_all_active_shifts(ctx.db());
}

}  // namespace

void register_time_shift_commands(commands::CommandTable& table) {
  table.add("create_time_shift", create_time_shift);
  table.add("complete_time_shift", complete_time_shift);
  table.add("get_active_shift_db", get_active_shift_db);
  table.add("get_all_active_shifts", get_all_active_shifts);
}

}  // namespace pos::staff
