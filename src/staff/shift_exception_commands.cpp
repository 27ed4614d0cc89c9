// Exception thresholds and the review of recorded shift exceptions: a sweep
// on demand, a manager's acknowledgement, and the reason an employee gives.
#include "commands/command_context.hpp"
#include "db/statement.hpp"
#include "staff/exception_thresholds.hpp"
#include "staff/shift_exception_command_groups.hpp"
#include "staff/shift_exception_engine.hpp"
#include "staff/staff_commands.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;

constexpr std::string_view kManageKey = "time_clock.manage";
constexpr const char* kExceptionGone = "That exception no longer exists";

Result<json::Value> get_exception_thresholds(CommandContext& ctx) {
  TRY(ctx.require_session());
  return thresholds_json(load_exception_thresholds(ctx.db()));
}

Result<json::Value> save_exception_threshold(CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("key"));
  const auto value = TRY(ctx.arg<std::string>("value"));
  TRY(ctx.require_permission("settings.features"));
  return json::Value(TRY(save_threshold_setting(ctx.db(), key, value)));
}

Result<json::Value> run_exception_sweep(CommandContext& ctx) {
  const auto user = TRY(ctx.require_any_permission({kManageKey, "accounts.view_others"}));
  return json::Value(TRY(sweep_all_users(ctx.db(), user.name, EngineClock{ctx.now(), process_shop_zone()})));
}

Result<json::Value> acknowledge_exception(CommandContext& ctx) {
  const auto exception_id = TRY(ctx.arg<std::int64_t>("exceptionId"));
  const auto note = TRY(ctx.arg<std::string>("note"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  auto guard = TRY(ctx.db().conn());
  const auto changed = TRY(db::conn_execute(
      *guard,
      "UPDATE shift_exceptions SET acknowledged_by = ?1, acknowledged_at = ?2, acknowledged_note = ?3 WHERE id = ?4",
      {user.id, rfc3339_utc(ctx.now()), note, exception_id}));
  // An acknowledgement that meets no row is not reported as done.
  if (changed == 0) return fail(kExceptionGone);
  return json::Value();
}

Result<json::Value> set_exception_reason(CommandContext& ctx) {
  const auto exception_id = TRY(ctx.arg<std::int64_t>("exceptionId"));
  const auto reason_code = TRY(ctx.arg<std::string>("reasonCode"));
  const auto reason_note = TRY(ctx.arg<std::string>("reasonNote"));
  const auto user = TRY(ctx.require_session());
  std::optional<std::int64_t> owner;
  {
    auto guard = ctx.db().conn();
    if (guard) {
      auto row = db::query_optional_row(**guard, "SELECT user_id FROM shift_exceptions WHERE id = ?1", {exception_id},
                                        db::read_int64);
      if (row && *row) owner = **row;
    }
  }
  if (!owner) return fail(kExceptionGone);
  if (*owner != user.id) TRY(ctx.require_permission(kManageKey));
  auto guard = TRY(ctx.db().conn());
  TRY(db::conn_execute(*guard,
                       "UPDATE shift_exceptions SET reason_code = ?1, reason_note = ?2, reason_at = ?3 WHERE id = ?4",
                       {reason_code, reason_note, rfc3339_utc(ctx.now()), exception_id}));
  return json::Value();
}

}  // namespace

void register_shift_exception_commands(commands::CommandTable& table) {
  table.add("get_exception_thresholds", get_exception_thresholds);
  table.add("save_exception_threshold", save_exception_threshold);
  table.add("run_exception_sweep", run_exception_sweep);
  table.add("acknowledge_exception", acknowledge_exception);
  table.add("set_exception_reason", set_exception_reason);
  register_signal_commands(table);
  register_employee_notification_commands(table);
  register_delivery_preference_commands(table);
}

}  // namespace pos::staff
