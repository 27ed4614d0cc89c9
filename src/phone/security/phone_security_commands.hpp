// The accessory checks and the Android security scan commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::phone {

void register_phone_security_commands(commands::CommandTable& table);

// One group each: the accessory checks (AirPods, Lightning, presence) and the
// Android security scan (companion application, listener, sessions, reports).
void register_accessory_commands(commands::CommandTable& table);
void register_android_security_commands(commands::CommandTable& table);

}  // namespace pos::phone
