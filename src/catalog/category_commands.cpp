#include "catalog/catalog_commands.hpp"

namespace pos::catalog {

void register_category_commands(commands::CommandTable&) {}

}  // namespace pos::catalog
