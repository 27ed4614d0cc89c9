// The rentals commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::rentals {

// Every command of the module.
void register_rentals_commands(commands::CommandTable& table);

// One group each.
void register_rental_commands(commands::CommandTable& table);
void register_bookstore_commands(commands::CommandTable& table);
void register_service_order_commands(commands::CommandTable& table);

}  // namespace pos::rentals
