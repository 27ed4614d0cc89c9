#include "commercial/commercial_commands.hpp"

namespace pos::commercial {

void register_commercial_commands(commands::CommandTable& table) {
  register_commercial_document_commands(table);
  register_commercial_setup_commands(table);
}

}  // namespace pos::commercial
