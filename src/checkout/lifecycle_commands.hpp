// The window's hand-over of sold devices to the phone register.
#pragma once

#include "commands/command_table.hpp"

namespace pos::checkout {

// drain_pending_lifecycle_updates, clear_pending_lifecycle_update.
void register_lifecycle_commands(commands::CommandTable& table);

}  // namespace pos::checkout
