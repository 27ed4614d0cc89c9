// Registering, updating and deleting serialised items.
#include "electronics/electronics_commands.hpp"

namespace pos::electronics {

void register_item_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::electronics
