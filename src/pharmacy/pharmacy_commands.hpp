// The pharmacy's commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::pharmacy {

// Every pharmacy command.
void register_pharmacy_commands(commands::CommandTable& table);

// One group each.
void register_patient_commands(commands::CommandTable& table);
void register_prescription_commands(commands::CommandTable& table);
void register_dci_commands(commands::CommandTable& table);
void register_controlled_log_commands(commands::CommandTable& table);
void register_pharmacist_commands(commands::CommandTable& table);
void register_mutuelle_commands(commands::CommandTable& table);

}  // namespace pos::pharmacy
