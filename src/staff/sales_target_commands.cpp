// Per-user sales targets: set by a holder of "accounts.set_target", read by
// the user themself or by a holder of "accounts.view_others".
#include "commands/command_context.hpp"
#include "staff/performance_command_groups.hpp"
#include "staff/sales_target_store.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> set_user_target(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto granularity = TRY(ctx.arg<std::string>("granularity"));
  const auto amount = TRY(ctx.arg<double>("amount"));
  const auto me = TRY(ctx.require_permission("accounts.set_target"));
  if (!is_target_granularity(granularity)) {
    return fail("granularity must be one of daily/weekly/monthly, got '" + granularity + "'");
  }
  // Written so that a value that is no number is refused too; -0 is stored as 0.
  if (!(amount >= 0)) return fail("amount must be non-negative");
  TRY(db_set_user_target(ctx.db(), user_id, granularity, amount == 0 ? 0.0 : amount, me.name, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_user_targets(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto me = TRY(ctx.require_session());
  if (user_id != me.id) TRY(ctx.require_permission("accounts.view_others"));
  json::Object targets;
  for (auto& [granularity, amount] : TRY(db_get_user_targets(ctx.db(), user_id))) {
    targets.set(std::move(granularity), json::Value(amount));
  }
  return CommandAnswer(json::Value(std::move(targets)));
}

}  // namespace

void register_sales_target_commands(commands::CommandTable& table) {
  table.add("set_user_target", set_user_target);
  table.add("get_user_targets", get_user_targets);
}

}  // namespace pos::staff
