#include "purchasing/purchasing_commands.hpp"

namespace pos::purchasing {

void register_supplier_commands(commands::CommandTable&) {}

}  // namespace pos::purchasing
