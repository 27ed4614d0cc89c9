// The parts-donor commands; registered with the teardown commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::phone {

void register_donor_commands(commands::CommandTable& table);

}  // namespace pos::phone
