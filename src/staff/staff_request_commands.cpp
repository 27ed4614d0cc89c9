// Staff requests: everyone files and lists his own; managers list the
// pending ones of their reporting line and decide each once.
#include "commands/command_context.hpp"
#include "staff/schedule_commands.hpp"
#include "staff/staff_request_store.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> create_staff_request(CommandContext& ctx) {
  NewStaffRequest request;
  request.kind = TRY(ctx.arg<std::string>("kind"));
  request.start_at = TRY(ctx.arg<std::string>("startAt"));
  request.end_at = TRY(ctx.arg<std::string>("endAt"));
  request.schedule_shift_id = TRY(ctx.arg<std::optional<std::int64_t>>("scheduleShiftId"));
  request.target_user_id = TRY(ctx.arg<std::optional<std::int64_t>>("targetUserId"));
  request.reason_code = TRY(ctx.arg<std::string>("reasonCode"));
  request.reason_note = TRY(ctx.arg<std::string>("reasonNote"));
  const auto user = TRY(ctx.require_session());
  request.requester_id = user.id;
  if (auto refusal = validate_staff_request(request.kind, request.start_at, request.end_at, request.target_user_id,
                                            request.requester_id))
    return fail(std::move(*refusal), ErrorKind::InvalidInput);
  return json::Value(TRY(db_create_staff_request(ctx.db(), request)));
}

Result<CommandAnswer> decide_staff_request(CommandContext& ctx) {
  const auto request_id = TRY(ctx.arg<std::int64_t>("requestId"));
  const auto approve = TRY(ctx.arg<bool>("approve"));
  const auto note = TRY(ctx.arg<std::string>("note"));
  const auto user = TRY(ctx.require_any_permission({"time_clock.manage", "employee_schedule.manage"}));
  TRY(db_decide_staff_request(ctx.db(), request_id, approve, RequestDecider{user.id, user.role}, note, ctx.now()));
  return json::Value();
}

Result<CommandAnswer> list_pending_command(CommandContext& ctx) {
  const auto user = TRY(ctx.require_permission("accounts.view_others"));
  const auto manager = user.role == "admin" ? std::nullopt : std::optional<std::int64_t>(user.id);
  return CommandAnswer::record(TRY(staff::list_pending_staff_requests(ctx.db(), manager)));
}

Result<CommandAnswer> list_mine_command(CommandContext& ctx) {
  const auto user = TRY(ctx.require_session());
  return CommandAnswer::record(TRY(staff::list_my_staff_requests(ctx.db(), user.id)));
}

}  // namespace

void register_staff_request_commands(commands::CommandTable& table) {
  table.add("create_staff_request", create_staff_request);
  table.add("decide_staff_request", decide_staff_request);
  table.add("list_pending_staff_requests", list_pending_command);
  table.add("list_my_staff_requests", list_mine_command);
}

}  // namespace pos::staff
