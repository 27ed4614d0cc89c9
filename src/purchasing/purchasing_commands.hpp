// The commands of buying stock: purchase orders, goods receipts, suppliers.
#pragma once

#include "commands/command_table.hpp"

namespace pos::purchasing {

// Every purchasing command.
void register_purchasing_commands(commands::CommandTable& table);

// One group each.
void register_purchase_order_commands(commands::CommandTable& table);
void register_goods_receipt_commands(commands::CommandTable& table);
void register_supplier_commands(commands::CommandTable& table);

}  // namespace pos::purchasing
