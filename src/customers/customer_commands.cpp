#include "customers/customer_commands.hpp"

namespace pos::customers {

void register_customer_commands(commands::CommandTable& table) {
  register_customer_record_commands(table);
  register_loyalty_commands(table);
  register_gift_card_commands(table);
  register_voucher_commands(table);
  register_store_credit_commands(table);
  register_credit_application_commands(table);
  register_layaway_commands(table);
}

}  // namespace pos::customers
