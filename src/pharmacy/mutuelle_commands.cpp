// Health insurers and the claims of insured sales.
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {

void register_mutuelle_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::pharmacy
