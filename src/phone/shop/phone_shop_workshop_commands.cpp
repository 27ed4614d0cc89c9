#include "phone/shop/phone_shop_commands.hpp"

namespace pos::phone {

// Each family of the workshop registers its own commands (its *_commands.cpp).
void register_repair_extras_commands(commands::CommandTable& table);
void register_repair_parts_commands(commands::CommandTable& table);
void register_bom_preset_commands(commands::CommandTable& table);
void register_technician_commands(commands::CommandTable& table);
void register_appointment_commands(commands::CommandTable& table);
void register_loaner_commands(commands::CommandTable& table);
void register_supplier_rma_commands(commands::CommandTable& table);
void register_multi_store_stock_commands(commands::CommandTable& table);

void register_phone_shop_workshop_commands(commands::CommandTable& table) {
  register_repair_extras_commands(table);
  register_repair_parts_commands(table);
  register_bom_preset_commands(table);
  register_technician_commands(table);
  register_appointment_commands(table);
  register_loaner_commands(table);
  register_supplier_rma_commands(table);
  register_multi_store_stock_commands(table);
}

}  // namespace pos::phone
