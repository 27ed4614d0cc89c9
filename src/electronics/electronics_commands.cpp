#include "electronics/electronics_commands.hpp"

namespace pos::electronics {

void register_electronics_commands(commands::CommandTable& table) {
  register_item_commands(table);
  register_register_query_commands(table);
}

}  // namespace pos::electronics
