#include "stock/stock_commands.hpp"

namespace pos::stock {

void register_stock_take_commands(commands::CommandTable&) {}

}  // namespace pos::stock
