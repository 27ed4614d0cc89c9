#include "catalog/catalog_commands.hpp"

namespace pos::catalog {

void register_catalog_commands(commands::CommandTable& table) {
  register_product_commands(table);
  register_product_list_commands(table);
  register_category_commands(table);
  register_stock_commands(table);
  register_analytics_commands(table);
  register_lookup_commands(table);
}

}  // namespace pos::catalog
