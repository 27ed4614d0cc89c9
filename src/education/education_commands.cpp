#include "education/education_commands.hpp"

namespace pos::education {

void register_education_commands(commands::CommandTable& table) {
  register_education_student_commands(table);
  register_education_import_commands(table);
  register_education_session_commands(table);
  register_education_report_commands(table);
  register_education_group_commands(table);
  register_education_enrollment_commands(table);
  register_education_charge_commands(table);
  register_education_payment_commands(table);
}

}  // namespace pos::education
