#include "stock/stock_commands.hpp"

namespace pos::stock {

void register_adjustment_commands(commands::CommandTable&) {}

}  // namespace pos::stock
