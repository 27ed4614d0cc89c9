#include "register/register_commands.hpp"

namespace pos::register_shifts {

void register_register_commands(commands::CommandTable& table) {
  register_shift_commands(table);
  register_expense_commands(table);
}

}  // namespace pos::register_shifts
