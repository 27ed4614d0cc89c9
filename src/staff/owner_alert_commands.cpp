#include "staff/staff_commands.hpp"

namespace pos::staff {

void register_owner_alert_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::staff
