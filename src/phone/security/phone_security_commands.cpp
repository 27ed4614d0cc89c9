#include "phone/security/phone_security_commands.hpp"

namespace pos::phone {

void register_phone_security_commands(commands::CommandTable& table) {
  register_accessory_commands(table);
  register_android_security_commands(table);
}

}  // namespace pos::phone
