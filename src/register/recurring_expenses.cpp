#include "register/recurring_expenses.hpp"

namespace pos::register_shifts {

Result<void> generate_recurring_expenses(db::Connection& /*connection*/) { return {}; }

}  // namespace pos::register_shifts
