#include "notifications/notifications_commands.hpp"

namespace pos::notifications {

void register_notifications_commands(commands::CommandTable& table) { register_bot_channel_commands(table); }

}  // namespace pos::notifications
