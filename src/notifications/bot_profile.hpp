// The bot's face on Telegram: name, descriptions, the sixteen slash commands
// in English (the default), French and Arabic, and the menu button that
// opens the command list. Thirteen calls, each outcome dropped.
#pragma once

#include <string>
#include <string_view>

#include "notifications/telegram_client.hpp"

namespace pos::notifications {

// Runs the thirteen calls one after another on the caller's thread.
void configure_bot_profile(const TelegramClient& client, std::string_view token);

// Starts configure_bot_profile on a thread of its own and returns at once.
void start_bot_profile_setup(TelegramClient client, std::string token);

}  // namespace pos::notifications
