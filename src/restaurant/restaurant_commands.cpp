#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {

void register_restaurant_commands(commands::CommandTable& table) {
  register_floor_commands(table);
  register_table_session_commands(table);
  register_reservation_commands(table);
  register_menu_commands(table);
  register_order_read_commands(table);
  register_order_lifecycle_commands(table);
  register_order_money_commands(table);
  register_counter_kitchen_commands(table);
  register_table_settlement_commands(table);
}

}  // namespace pos::restaurant
