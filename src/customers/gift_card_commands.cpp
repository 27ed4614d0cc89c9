#include "customers/customer_commands.hpp"

namespace pos::customers {

void register_gift_card_commands(commands::CommandTable&) {}

}  // namespace pos::customers
