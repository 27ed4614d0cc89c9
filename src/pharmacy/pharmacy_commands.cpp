#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {

void register_pharmacy_commands(commands::CommandTable& table) {
  register_patient_commands(table);
  register_prescription_commands(table);
  register_dci_commands(table);
  register_controlled_log_commands(table);
  register_pharmacist_commands(table);
  register_mutuelle_commands(table);
}

}  // namespace pos::pharmacy
