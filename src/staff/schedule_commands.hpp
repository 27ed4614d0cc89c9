// The registrations of the planning commands, one group a file; each is
// called from register_schedule_commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::staff {

void register_schedule_shift_commands(commands::CommandTable& table);
void register_schedule_template_commands(commands::CommandTable& table);
void register_legacy_schedule_commands(commands::CommandTable& table);
void register_staff_request_commands(commands::CommandTable& table);
void register_employee_note_commands(commands::CommandTable& table);

}  // namespace pos::staff
