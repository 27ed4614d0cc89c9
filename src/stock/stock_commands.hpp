// The commands that keep the stock count true.
#pragma once

#include "commands/command_table.hpp"

namespace pos::stock {

// Every stock command.
void register_stock_commands(commands::CommandTable& table);

// One group each.
void register_stock_take_commands(commands::CommandTable& table);
void register_adjustment_commands(commands::CommandTable& table);
void register_waste_commands(commands::CommandTable& table);
void register_stock_level_commands(commands::CommandTable& table);

}  // namespace pos::stock
