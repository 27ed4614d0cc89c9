// Registering handsets, their possession events, lifecycle and status.
#include "phone/phone_commands.hpp"

namespace pos::phone {

void register_registration_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::phone
