// The staff time commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::staff {

// Every staff time command.
void register_staff_commands(commands::CommandTable& table);

// One group each.
void register_time_clock_commands(commands::CommandTable& table);
void register_schedule_commands(commands::CommandTable& table);
// Staff performance: figures and targets; shift exceptions, signals and
// coaching; owner alerts, the mobile summary and goals.
void register_performance_commands(commands::CommandTable& table);
void register_shift_exception_commands(commands::CommandTable& table);
void register_owner_alert_commands(commands::CommandTable& table);

}  // namespace pos::staff
