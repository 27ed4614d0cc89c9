// Parts donors and teardowns.
#include "phone/phone_commands.hpp"

namespace pos::phone {

void register_teardown_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::phone
