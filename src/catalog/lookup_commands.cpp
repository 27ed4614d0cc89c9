#include "catalog/catalog_commands.hpp"

namespace pos::catalog {

void register_lookup_commands(commands::CommandTable&) {}

}  // namespace pos::catalog
