// The commands of the shop's notification channels and Telegram bot.
#pragma once

#include "commands/command_table.hpp"

namespace pos::notifications {

void register_notifications_commands(commands::CommandTable& table);

// The channel settings, pairing, test, snooze and bot-wide settings commands.
void register_bot_channel_commands(commands::CommandTable& table);

}  // namespace pos::notifications
