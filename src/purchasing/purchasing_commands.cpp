#include "purchasing/purchasing_commands.hpp"

namespace pos::purchasing {

void register_purchasing_commands(commands::CommandTable& table) {
  register_purchase_order_commands(table);
  register_goods_receipt_commands(table);
  register_supplier_commands(table);
}

}  // namespace pos::purchasing
