// The customer record commands, in three groups that
// register_customer_record_commands adds together.
#pragma once

#include "commands/command_table.hpp"

namespace pos::customers {

// Tier, checkout signal and running totals.
void register_customer_state_commands(commands::CommandTable& table);
// The loyalty card lookup, deletion by public id, the purchase history and
// tying a sale to a customer.
void register_customer_history_commands(commands::CommandTable& table);

}  // namespace pos::customers
