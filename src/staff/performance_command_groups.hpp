// The command groups of staff figures, registered together by
// register_performance_commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::staff {

void register_sales_target_commands(commands::CommandTable& table);
void register_mobile_summary_commands(commands::CommandTable& table);
void register_team_live_commands(commands::CommandTable& table);

}  // namespace pos::staff
