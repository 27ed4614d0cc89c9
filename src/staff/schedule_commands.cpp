// Planned shifts, weekly templates, the old schedule's import, staff requests
// and employee notes. This file holds the planning screen's shift commands;
// the other groups register from their own files.
#include "staff/schedule_commands.hpp"

#include <fmt/format.h>

#include "commands/command_context.hpp"
#include "staff/schedule_shift_store.hpp"
#include "staff/staff_commands.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManageKey = "time_clock.manage";

json::Value shift_array(std::vector<json::Value> shifts) {
  return json::Value(json::Array(std::make_move_iterator(shifts.begin()), std::make_move_iterator(shifts.end())));
}

Result<CommandAnswer> get_schedule_shifts(CommandContext& ctx) {
  const auto start_date = TRY(ctx.arg<std::optional<std::string>>("startDate"));
  const auto end_date = TRY(ctx.arg<std::optional<std::string>>("endDate"));
  const auto user_id = TRY(ctx.arg<std::optional<std::int64_t>>("userId"));
  const auto include_archived = TRY(ctx.arg<std::optional<bool>>("includeArchived"));
  const auto user = TRY(ctx.require_session());
  // Everybody reads his own plan; anyone else's, or everybody's, needs a view key.
  if (!(user_id && *user_id == user.id))
    TRY(ctx.require_any_permission({"time_clock.view_others", "accounts.view_others"}));
  return shift_array(
      TRY(db_get_schedule_shifts(ctx.db(), start_date, end_date, user_id, include_archived.value_or(false))));
}

Result<CommandAnswer> add_schedule_shift(CommandContext& ctx) {
  NewScheduleShift shift;
  shift.user_id = TRY(ctx.arg<std::int64_t>("userId"));
  shift.user_name = TRY(ctx.arg<std::string>("userName"));
  shift.date = TRY(ctx.arg<std::string>("date"));
  shift.start_time = TRY(ctx.arg<std::string>("startTime"));
  shift.end_time = TRY(ctx.arg<std::string>("endTime"));
  shift.role = TRY(ctx.arg<std::string>("role"));
  shift.notes = TRY(ctx.arg<std::string>("notes"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  shift.public_id = schedule_shift_public_id(ctx.now());
  TRY(db_add_schedule_shift(ctx.db(), shift, user.name, ctx.now()));
  auto read_back = TRY(db_get_schedule_shifts(ctx.db(), shift.date, shift.date, shift.user_id, false));
  auto added = pick_shift_by_public_id(std::move(read_back), shift.public_id);
  if (!added) return fail("Inserted shift not found in read-back");
  return std::move(*added);
}

Result<CommandAnswer> update_schedule_shift(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  ScheduleShiftChanges changes;
  changes.user_id = TRY(ctx.arg<std::optional<std::int64_t>>("userId"));
  changes.date = TRY(ctx.arg<std::optional<std::string>>("date"));
  changes.start_time = TRY(ctx.arg<std::optional<std::string>>("startTime"));
  changes.end_time = TRY(ctx.arg<std::optional<std::string>>("endTime"));
  changes.role = TRY(ctx.arg<std::optional<std::string>>("role"));
  changes.notes = TRY(ctx.arg<std::optional<std::string>>("notes"));
  changes.status = TRY(ctx.arg<std::optional<std::string>>("status"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  TRY(db_update_schedule_shift(ctx.db(), public_id, changes, user.name, ctx.now()));
  return json::Value();
}

Result<CommandAnswer> delete_schedule_shift(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  const auto deleted = TRY(db_delete_schedule_shift(ctx.db(), public_id, user.name, ctx.now()));
  // A delete that met no row says so rather than answering success.
  if (deleted == 0) return fail(fmt::format("delete_schedule_shift: shift '{}' not found", public_id), ErrorKind::NotFound);
  return json::Value();
}

Result<CommandAnswer> set_schedule_shift_user(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  TRY(db_set_schedule_shift_user(ctx.db(), public_id, user_id, user.name, ctx.now()));
  return json::Value();
}

}  // namespace

void register_schedule_shift_commands(commands::CommandTable& table) {
  table.add("get_schedule_shifts", get_schedule_shifts);
  table.add("add_schedule_shift", add_schedule_shift);
  table.add("update_schedule_shift", update_schedule_shift);
  table.add("delete_schedule_shift", delete_schedule_shift);
  table.add("set_schedule_shift_user", set_schedule_shift_user);
}

void register_schedule_commands(commands::CommandTable& table) {
  register_schedule_shift_commands(table);
  register_schedule_template_commands(table);
  register_legacy_schedule_commands(table);
  register_staff_request_commands(table);
  register_employee_note_commands(table);
}

}  // namespace pos::staff
