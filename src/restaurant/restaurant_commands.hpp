// The dining room's commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::restaurant {

// Every dining-room command.
void register_restaurant_commands(commands::CommandTable& table);

// One group each.
void register_floor_commands(commands::CommandTable& table);
void register_table_session_commands(commands::CommandTable& table);
void register_reservation_commands(commands::CommandTable& table);
void register_menu_commands(commands::CommandTable& table);
void register_order_read_commands(commands::CommandTable& table);
void register_order_lifecycle_commands(commands::CommandTable& table);
void register_order_money_commands(commands::CommandTable& table);
void register_counter_kitchen_commands(commands::CommandTable& table);
void register_table_settlement_commands(commands::CommandTable& table);

}  // namespace pos::restaurant
