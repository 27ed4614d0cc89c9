// The compatibility catalogues' commands: imports, status and searches.
#pragma once

#include "commands/command_table.hpp"

namespace pos::catalogs {

void register_compatibility_commands(commands::CommandTable& table);

}  // namespace pos::catalogs
