// Staff figures: one employee's record for a period, every active employee's
// records, and the cashier revenue ranking.
#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "staff/performance.hpp"
#include "staff/performance_command_groups.hpp"
#include "staff/period.hpp"
#include "staff/staff_commands.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kViewOthers = "accounts.view_others";

Result<CommandAnswer> get_performance_snapshot(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto period_arg = TRY(ctx.arg<json::Value>("period"));
  const auto me = TRY(ctx.require_session());
  if (user_id != me.id) TRY(ctx.require_permission(kViewOthers));
  const Period period = TRY(parse_period(period_arg));
  return CommandAnswer::record(TRY(compute_snapshot(ctx.db(), user_id, period, ctx.now())));
}

Result<CommandAnswer> get_team_performance(CommandContext& ctx) {
  const auto period = TRY(ctx.arg<Period>("period"));
  TRY(ctx.require_permission(kViewOthers));
  return CommandAnswer::record(TRY(cashier_performance_all(ctx.db(), period, ctx.now())));
}

// Everyone's line for a holder of "accounts.view_others"; the caller's own
// line otherwise, so colleagues' takings stay private.
Result<CommandAnswer> get_user_performance(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::optional<std::int32_t>>("days"));
  const auto me = TRY(ctx.require_session());
  auto lines = db_get_user_performance(ctx.db(), days);
  if (!lines) return fail(lines.error().message);
  const bool sees_all = TRY(commands::role_has_permission(ctx.db(), me.id, me.role, kViewOthers));
  if (!sees_all) std::erase_if(*lines, [&](const CashierPerformance& p) { return p.user_id != me.id; });
  return CommandAnswer::record(*lines);
}

}  // namespace

void register_performance_commands(commands::CommandTable& table) {
  table.add("get_performance_snapshot", get_performance_snapshot);
  table.add("get_team_performance", get_team_performance);
  table.add("get_user_performance", get_user_performance);
  register_sales_target_commands(table);
  register_mobile_summary_commands(table);
  register_team_live_commands(table);
}

}  // namespace pos::staff
