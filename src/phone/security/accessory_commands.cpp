#include "phone/security/phone_security_commands.hpp"

namespace pos::phone {

void register_accessory_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::phone
