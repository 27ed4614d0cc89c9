// The compatibility catalogues' commands: imports, status and searches.
#include "catalogs/compatibility_commands.hpp"

namespace pos::catalogs {

void register_compatibility_commands(commands::CommandTable& table) {
  register_catalog_import_commands(table);
  register_catalog_status_commands(table);
  register_compatibility_search_commands(table);
}

}  // namespace pos::catalogs
