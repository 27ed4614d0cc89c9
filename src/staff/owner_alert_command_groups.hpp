// The command groups registered together with the owner alerts: the sales
// goal and its plan, and the mobile summary outbox.
#pragma once

#include "commands/command_table.hpp"

namespace pos::staff {

void register_sales_goal_commands(commands::CommandTable& table);
void register_mobile_outbox_commands(commands::CommandTable& table);

}  // namespace pos::staff
