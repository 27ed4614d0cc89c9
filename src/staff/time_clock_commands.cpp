// Clocking in and out, time entries, breaks and their review, shift history, live status.
#include "staff/staff_commands.hpp"

namespace pos::staff {

void register_time_clock_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::staff
