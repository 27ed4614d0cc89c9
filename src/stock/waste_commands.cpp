#include "stock/stock_commands.hpp"

namespace pos::stock {

void register_waste_commands(commands::CommandTable&) {}

}  // namespace pos::stock
