// The controlled-substance register.
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {

void register_controlled_log_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::pharmacy
