#include "customers/customer_commands.hpp"

namespace pos::customers {

void register_loyalty_commands(commands::CommandTable&) {}

}  // namespace pos::customers
