// The commercial commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::commercial {

// Every command of the module.
void register_commercial_commands(commands::CommandTable& table);

// One group each.
void register_commercial_document_commands(commands::CommandTable& table);
void register_commercial_setup_commands(commands::CommandTable& table);

}  // namespace pos::commercial
