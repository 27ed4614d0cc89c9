#include "sales/sales_commands.hpp"

namespace pos::sales {

void register_return_commands(commands::CommandTable&) {}

}  // namespace pos::sales
