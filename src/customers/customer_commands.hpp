// The commands of customers and of every balance a customer holds.
#pragma once

#include "commands/command_table.hpp"

namespace pos::customers {

// Every customer command.
void register_customer_commands(commands::CommandTable& table);

// One group each.
void register_customer_record_commands(commands::CommandTable& table);
void register_loyalty_commands(commands::CommandTable& table);
void register_gift_card_commands(commands::CommandTable& table);
void register_voucher_commands(commands::CommandTable& table);
void register_store_credit_commands(commands::CommandTable& table);
void register_credit_application_commands(commands::CommandTable& table);
void register_layaway_commands(commands::CommandTable& table);

}  // namespace pos::customers
