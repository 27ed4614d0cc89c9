// The shop's profit goal and the plan toward a target.
#include "commands/command_context.hpp"
#include "commands/command_answer.hpp"
#include "staff/goal_plan.hpp"
#include "staff/owner_alert_command_groups.hpp"
#include "staff/sales_goal_store.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// The stored text as a JSON string, or null; the client parses it itself.
json::Value text_or_null(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

Result<CommandAnswer> save_goal(CommandContext& ctx) {
  const auto goal = TRY(ctx.arg<std::string>("goalJson"));
  TRY(ctx.require_permission("goal.create"));
  TRY(db_save_goal(ctx.db(), goal, ctx.now()));
  return json::Value();
}

Result<CommandAnswer> get_active_goal(CommandContext& ctx) {
  TRY(ctx.require_session());
  return text_or_null(TRY(db_get_active_goal(ctx.db(), ctx.now())));
}

Result<CommandAnswer> get_goal_history(CommandContext& ctx) {
  TRY(ctx.require_session());
  return text_or_null(TRY(db_get_goal_history(ctx.db())));
}

Result<CommandAnswer> cancel_goal(CommandContext& ctx) {
  TRY(ctx.require_permission("goal.cancel"));
  TRY(db_cancel_goal(ctx.db(), ctx.now()));
  return json::Value();
}

Result<CommandAnswer> calculate_goal_plan(CommandContext& ctx) {
  const auto target = TRY(ctx.arg<double>("targetProfit"));
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  const auto start = TRY(ctx.arg<std::optional<std::string>>("periodStart"));
  const auto end = TRY(ctx.arg<std::optional<std::string>>("periodEnd"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_calculate_goal_plan(ctx.db(), target, days, start, end)));
}

}  // namespace

void register_sales_goal_commands(commands::CommandTable& table) {
  table.add("save_goal", save_goal);
  table.add("get_active_goal", get_active_goal);
  table.add("get_goal_history", get_goal_history);
  table.add("cancel_goal", cancel_goal);
  table.add("calculate_goal_plan", calculate_goal_plan);
}

}  // namespace pos::staff
