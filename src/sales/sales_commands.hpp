// The sales history's commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::sales {

// Every command of the sales history.
void register_sales_commands(commands::CommandTable& table);

// One group each.
void register_history_commands(commands::CommandTable& table);
void register_deletion_commands(commands::CommandTable& table);
void register_return_commands(commands::CommandTable& table);
void register_statistics_commands(commands::CommandTable& table);
void register_export_commands(commands::CommandTable& table);

}  // namespace pos::sales
