#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {

void register_floor_commands(commands::CommandTable&) {}

}  // namespace pos::restaurant
