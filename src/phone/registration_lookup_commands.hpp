// The groups of read-side register commands that
// register_registration_lookup_commands puts together.
#pragma once

#include "commands/command_table.hpp"

namespace pos::phone {

void register_theft_report_commands(commands::CommandTable& table);
void register_price_history_commands(commands::CommandTable& table);
void register_unlock_follow_up_commands(commands::CommandTable& table);

}  // namespace pos::phone
