#include "customers/customer_commands.hpp"

namespace pos::customers {

void register_customer_record_commands(commands::CommandTable&) {}

}  // namespace pos::customers
