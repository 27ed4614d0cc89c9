// Opening, filling, firing, advancing, reopening and cancelling restaurant orders.
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {

void register_order_lifecycle_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::restaurant
