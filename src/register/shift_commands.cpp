#include "register/register_commands.hpp"

namespace pos::register_shifts {

void register_shift_commands(commands::CommandTable&) {}

}  // namespace pos::register_shifts
