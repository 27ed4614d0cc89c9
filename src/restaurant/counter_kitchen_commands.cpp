// Counter kitchen orders kept on sales and their kitchen states.
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {

void register_counter_kitchen_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::restaurant
