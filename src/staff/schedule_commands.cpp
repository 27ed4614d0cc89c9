// Planned shifts, weekly templates, the old schedule's import, staff requests and employee notes.
#include "staff/staff_commands.hpp"

namespace pos::staff {

void register_schedule_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::staff
