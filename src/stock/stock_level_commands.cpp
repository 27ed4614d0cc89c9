#include "stock/stock_commands.hpp"

namespace pos::stock {

void register_stock_level_commands(commands::CommandTable&) {}

}  // namespace pos::stock
