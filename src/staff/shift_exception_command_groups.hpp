// The command groups registered with the shift exception commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::staff {

void register_signal_commands(commands::CommandTable& table);
void register_employee_notification_commands(commands::CommandTable& table);
void register_delivery_preference_commands(commands::CommandTable& table);

}  // namespace pos::staff
