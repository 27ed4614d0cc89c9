// A table's unpaid counter orders read as one bill and settled into a paid sale.
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {

void register_table_settlement_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::restaurant
