// Prescriptions, their refills and scans.
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {

void register_prescription_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::pharmacy
