#include "phone/security/phone_security_commands.hpp"

namespace pos::phone {

void register_android_security_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::phone
