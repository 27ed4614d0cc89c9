// Patients of the dispensary.
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {

void register_patient_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::pharmacy
