// The phone-deal commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::phone {

// Every phone-deal command.
void register_phone_deal_commands(commands::CommandTable& table);

// One group each: deals themselves (create, read, list, update, cancel,
// archive, reverse, link), and what settles them (payments, cheques, party
// limits, holdbacks, consignments, the legacy import's quarantine).
void register_phone_deal_record_commands(commands::CommandTable& table);
void register_phone_deal_settlement_commands(commands::CommandTable& table);

}  // namespace pos::phone
