#include "education/education_commands.hpp"

namespace pos::education {

void register_education_import_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::education
