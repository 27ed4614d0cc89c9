#include "rentals/rentals_commands.hpp"

namespace pos::rentals {

void register_service_order_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::rentals
