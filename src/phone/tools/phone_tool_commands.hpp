// The commands of the device tools: their status, their installation, and
// the list of devices connected to the scanner server.
#pragma once

#include "commands/command_table.hpp"

namespace pos::phone {

void register_phone_tool_commands(commands::CommandTable& table);

}  // namespace pos::phone
