#include "phone/tools/phone_tool_commands.hpp"

namespace pos::phone {

void register_phone_tool_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::phone
