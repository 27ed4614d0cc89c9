// Commands of the warranty claims.
#pragma once

#include "commands/command_table.hpp"

namespace pos::electronics {

void register_claim_commands(commands::CommandTable& table);

}  // namespace pos::electronics
