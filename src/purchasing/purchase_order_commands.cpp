#include "purchasing/purchasing_commands.hpp"

namespace pos::purchasing {

void register_purchase_order_commands(commands::CommandTable&) {}

}  // namespace pos::purchasing
