// The commands of the application shell: the settings door ("get_setting",
// "set_setting") and the keyboard-wedge configuration ("get_config",
// "save_config").
#pragma once

#include <memory>

#include "app/keyboard_config.hpp"
#include "commands/command_table.hpp"

namespace pos::app {

void register_settings_commands(commands::CommandTable& table);
void register_config_commands(commands::CommandTable& table, std::shared_ptr<SharedConfig> config);

}  // namespace pos::app
