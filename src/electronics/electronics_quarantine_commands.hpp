// Commands of the legacy import's review: its state and the quarantine.
#pragma once

#include "commands/command_table.hpp"

namespace pos::electronics {

void register_quarantine_commands(commands::CommandTable& table);

}  // namespace pos::electronics
