// The commands of backup, restore and export.
#pragma once

#include "commands/command_table.hpp"

namespace pos::backup {

// "export_database".
void register_backup_commands(commands::CommandTable& table);

}  // namespace pos::backup
