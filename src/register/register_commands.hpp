// The commands of the cash drawer's day and of the shop's expenses.
#pragma once

#include "commands/command_table.hpp"

namespace pos::register_shifts {

// Every register and expense command.
void register_register_commands(commands::CommandTable& table);

// One group each.
void register_shift_commands(commands::CommandTable& table);
void register_expense_commands(commands::CommandTable& table);

}  // namespace pos::register_shifts
