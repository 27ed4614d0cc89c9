// The phone shop's record commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::phone {

// Every phone-shop record command.
void register_phone_shop_commands(commands::CommandTable& table);

// One group each: the customer-facing papers (purchase contracts, intakes,
// sealed personal-data files, the purge), and the workshop's registers
// (repair extras and parts, BOM presets, technicians, appointments, loaners,
// supplier returns, other stores' stock).
void register_phone_shop_paper_commands(commands::CommandTable& table);
void register_phone_shop_workshop_commands(commands::CommandTable& table);

}  // namespace pos::phone
