// The command groups that register_stock_commands brings together: stock and
// cost, batches, variants and their sales ranking.
#pragma once

#include "commands/command_table.hpp"

namespace pos::catalog {

void register_batch_commands(commands::CommandTable& table);    // batch_commands.cpp
void register_variant_commands(commands::CommandTable& table);  // variant_commands.cpp

}  // namespace pos::catalog
