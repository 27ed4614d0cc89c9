#include "customers/customer_commands.hpp"

namespace pos::customers {

void register_store_credit_commands(commands::CommandTable&) {}

}  // namespace pos::customers
