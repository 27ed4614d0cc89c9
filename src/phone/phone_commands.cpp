#include "phone/phone_commands.hpp"

namespace pos::phone {

void register_phone_commands(commands::CommandTable& table) {
  register_registration_commands(table);
  register_registration_lookup_commands(table);
  register_teardown_commands(table);
}

}  // namespace pos::phone
