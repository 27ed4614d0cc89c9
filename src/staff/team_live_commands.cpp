// The live picture of the staff for one working window.
#include "commands/command_context.hpp"
#include "staff/live_status.hpp"
#include "staff/performance_command_groups.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> get_team_live_status(CommandContext& ctx) {
  const auto day_start = TRY(ctx.arg<std::string>("dayStart"));
  const auto day_end = TRY(ctx.arg<std::string>("dayEnd"));
  TRY(ctx.require_any_permission({"time_clock.view_others", "time_clock.manage"}));
  auto start = parse_rfc3339(day_start);
  if (!start) return fail("day_start must be an RFC3339 timestamp: " + start.error().message);
  auto end = parse_rfc3339(day_end);
  if (!end) return fail("day_end must be an RFC3339 timestamp: " + end.error().message);
  return CommandAnswer::record(TRY(compute_team_live_status(ctx.db(), *start, *end)));
}

}  // namespace

void register_team_live_commands(commands::CommandTable& table) {
  table.add("get_team_live_status", get_team_live_status);
}

}  // namespace pos::staff
