// The old schedule's import, one shift a call, and the list of the archived
// shifts it left for a manager to assign.
#include "commands/command_context.hpp"
#include "staff/legacy_schedule_import.hpp"
#include "staff/schedule_commands.hpp"
#include "staff/schedule_shift_store.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// It writes to the plan and reads every account's name, so it takes the
// planning key like every other change of the plan, and its audit rows name
// the signed-in user.
Result<CommandAnswer> import_legacy_shift_command(CommandContext& ctx) {
  LegacyScheduleShift shift;
  shift.public_id = TRY(ctx.arg<std::string>("publicId"));
  shift.user_name = TRY(ctx.arg<std::string>("userName"));
  shift.date = TRY(ctx.arg<std::string>("date"));
  shift.start_time = TRY(ctx.arg<std::string>("startTime"));
  shift.end_time = TRY(ctx.arg<std::string>("endTime"));
  shift.role = TRY(ctx.arg<std::string>("role"));
  shift.notes = TRY(ctx.arg<std::string>("notes"));
  const auto user = TRY(ctx.require_permission("time_clock.manage"));
  return CommandAnswer::record(TRY(import_legacy_schedule_shift(ctx.db(), shift, user.name, ctx.now())));
}

Result<CommandAnswer> get_archived_schedule_shifts(CommandContext& ctx) {
  TRY(ctx.require_any_permission({"time_clock.manage", "accounts.view_others"}));
  auto shifts = TRY(db_get_schedule_shifts(ctx.db(), std::nullopt, std::nullopt, std::nullopt, true));
  json::Array archived;
  for (auto& shift : shifts) {
    const auto* flag = shift.get("archived");
    if (flag != nullptr && flag->is_bool() && flag->as_bool()) archived.push_back(std::move(shift));
  }
  return json::Value(std::move(archived));
}

}  // namespace

void register_legacy_schedule_commands(commands::CommandTable& table) {
  table.add("import_legacy_schedule_shift", import_legacy_shift_command);
  table.add("get_archived_schedule_shifts", get_archived_schedule_shifts);
}

}  // namespace pos::staff
