// Voids, comps, payments, reversals and refunds of restaurant orders.
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {

void register_order_money_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::restaurant
