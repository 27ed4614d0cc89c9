// The education centre's screen commands.
#pragma once

#include "commands/command_table.hpp"

namespace pos::education {

// Every education command.
void register_education_commands(commands::CommandTable& table);

// One group each.
void register_education_student_commands(commands::CommandTable& table);
void register_education_import_commands(commands::CommandTable& table);
void register_education_session_commands(commands::CommandTable& table);
void register_education_report_commands(commands::CommandTable& table);
void register_education_group_commands(commands::CommandTable& table);
void register_education_enrollment_commands(commands::CommandTable& table);
void register_education_charge_commands(commands::CommandTable& table);
void register_education_payment_commands(commands::CommandTable& table);

}  // namespace pos::education
