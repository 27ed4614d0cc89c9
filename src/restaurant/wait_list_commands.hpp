// The wait-list commands; registered with the reservation group.
#pragma once

#include "commands/command_table.hpp"

namespace pos::restaurant {

void register_wait_list_commands(commands::CommandTable& table);

}  // namespace pos::restaurant
