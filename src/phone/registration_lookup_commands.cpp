// Finding handsets, seller history, price history, unlock follow-ups, theft reports, credit applications, attached phones.
#include "phone/phone_commands.hpp"

namespace pos::phone {

void register_registration_lookup_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::phone
