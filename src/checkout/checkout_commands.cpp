#include "checkout/checkout_commands.hpp"

namespace pos::checkout {

void register_checkout_commands(commands::CommandTable&) {}

}  // namespace pos::checkout
