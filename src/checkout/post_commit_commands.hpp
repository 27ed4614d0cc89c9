// The commands that drain a sale's post-commit jobs.
#pragma once

#include "commands/command_table.hpp"

namespace pos::checkout {

void register_post_commit_commands(commands::CommandTable& table);

}  // namespace pos::checkout
