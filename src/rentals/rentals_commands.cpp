#include "rentals/rentals_commands.hpp"

namespace pos::rentals {

void register_rentals_commands(commands::CommandTable& table) {
  register_rental_commands(table);
  register_bookstore_commands(table);
  register_service_order_commands(table);
}

}  // namespace pos::rentals
