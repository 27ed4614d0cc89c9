#include "education/education_commands.hpp"

namespace pos::education {

void register_education_report_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::education
