#include "catalog/catalog_commands.hpp"

namespace pos::catalog {

void register_product_list_commands(commands::CommandTable&) {}

}  // namespace pos::catalog
