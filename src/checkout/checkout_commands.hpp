// The checkout's commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::checkout {

// Every command of the checkout.
void register_checkout_commands(commands::CommandTable& table);

}  // namespace pos::checkout
