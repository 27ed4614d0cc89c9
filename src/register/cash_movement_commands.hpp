// The commands of cash put into or taken out of a shift's drawer.
#pragma once

#include "commands/command_table.hpp"

namespace pos::register_shifts {

void register_cash_movement_commands(commands::CommandTable& table);

}  // namespace pos::register_shifts
