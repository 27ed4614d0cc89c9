// The command groups of the time clock, registered together by
// register_time_clock_commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::staff {

void register_time_shift_commands(commands::CommandTable& table);
void register_time_entry_commands(commands::CommandTable& table);
void register_break_commands(commands::CommandTable& table);
void register_shift_history_commands(commands::CommandTable& table);

}  // namespace pos::staff
