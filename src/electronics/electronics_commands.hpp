// The electronics register's commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::electronics {

// Every electronics register command.
void register_electronics_commands(commands::CommandTable& table);

// One group each.
void register_item_commands(commands::CommandTable& table);
void register_register_query_commands(commands::CommandTable& table);

}  // namespace pos::electronics
