#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {

void register_table_session_commands(commands::CommandTable&) {}

}  // namespace pos::restaurant
