#include "notifications/notifications_commands.hpp"

namespace pos::notifications {

void register_bot_channel_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::notifications
