// Clocking in and out, time entries, breaks and their review, shift history.
#include "staff/staff_commands.hpp"
#include "staff/time_shift_command_groups.hpp"

namespace pos::staff {

void register_time_clock_commands(commands::CommandTable& table) {
  register_time_shift_commands(table);
  register_time_entry_commands(table);
  register_break_commands(table);
  register_shift_history_commands(table);
}

}  // namespace pos::staff
