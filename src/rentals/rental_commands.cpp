#include "rentals/rentals_commands.hpp"

namespace pos::rentals {

void register_rental_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::rentals
