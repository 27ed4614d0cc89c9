// The phone register's commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::phone {

// Every phone register command.
void register_phone_commands(commands::CommandTable& table);

// One group each.
void register_registration_commands(commands::CommandTable& table);
void register_registration_lookup_commands(commands::CommandTable& table);
void register_teardown_commands(commands::CommandTable& table);

}  // namespace pos::phone
