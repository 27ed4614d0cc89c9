#include "staff/staff_commands.hpp"

namespace pos::staff {

void register_staff_commands(commands::CommandTable& table) {
  register_time_clock_commands(table);
  register_schedule_commands(table);
  register_performance_commands(table);
  register_shift_exception_commands(table);
  register_owner_alert_commands(table);
}

}  // namespace pos::staff
