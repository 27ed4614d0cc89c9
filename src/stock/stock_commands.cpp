#include "stock/stock_commands.hpp"

namespace pos::stock {

void register_stock_commands(commands::CommandTable& table) {
  register_stock_take_commands(table);
  register_adjustment_commands(table);
  register_waste_commands(table);
  register_stock_level_commands(table);
}

}  // namespace pos::stock
