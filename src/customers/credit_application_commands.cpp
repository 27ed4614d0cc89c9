#include "customers/customer_commands.hpp"

namespace pos::customers {

void register_credit_application_commands(commands::CommandTable&) {}

}  // namespace pos::customers
