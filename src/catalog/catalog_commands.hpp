// The catalogue's commands, registered by area.
#pragma once

#include "commands/command_table.hpp"

namespace pos::catalog {

void register_product_commands(commands::CommandTable& table);       // product_commands.cpp
void register_product_list_commands(commands::CommandTable& table);  // product_list_commands.cpp
void register_category_commands(commands::CommandTable& table);      // category_commands.cpp
void register_stock_commands(commands::CommandTable& table);         // stock_commands.cpp
void register_analytics_commands(commands::CommandTable& table);     // analytics_commands.cpp
void register_lookup_commands(commands::CommandTable& table);        // lookup_commands.cpp

// Every command of the catalogue.
void register_catalog_commands(commands::CommandTable& table);

}  // namespace pos::catalog
