#include "customers/customer_commands.hpp"

namespace pos::customers {

void register_layaway_commands(commands::CommandTable&) {}

}  // namespace pos::customers
