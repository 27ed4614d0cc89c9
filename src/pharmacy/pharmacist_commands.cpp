// Pharmacist profiles, their PINs and the PIN check.
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {

void register_pharmacist_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::pharmacy
