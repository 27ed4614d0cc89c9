#include "sales/sales_commands.hpp"

namespace pos::sales {

void register_sales_commands(commands::CommandTable& table) {
  register_history_commands(table);
  register_deletion_commands(table);
  register_return_commands(table);
  register_statistics_commands(table);
  register_export_commands(table);
}

}  // namespace pos::sales
