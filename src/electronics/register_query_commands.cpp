// Warranty claims, lists, lookups, audit history and the quarantine review.
#include "electronics/electronics_commands.hpp"

namespace pos::electronics {

void register_register_query_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::electronics
