#include "commercial/commercial_commands.hpp"

namespace pos::commercial {

void register_commercial_setup_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::commercial
