// The DCI drug list and its links to products.
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {

void register_dci_commands(commands::CommandTable& /*table*/) {}

}  // namespace pos::pharmacy
