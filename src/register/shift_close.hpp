// Closing a register shift against the counted cash of its drawer.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "register/shift_records.hpp"

namespace pos::register_shifts {

struct ShiftClosing {
  std::string_view shift_id;
  std::string_view closed_at;
  double counted = 0.0;  // the closing balance as counted
  std::string_view closed_by;
  std::string_view notes;  // empty keeps the notes stored on the shift
};

// Expected cash = opening + cash sales + cash in - cash out - refunds (card
// sales stay out of the drawer); difference = counted - expected, in cents.
// Only the open shift with `shift_id` closes ("Query returned no rows" for
// any other).
Result<ShiftCloseSummary> db_close_register_shift(db::Database& db, const ShiftClosing& closing);

}  // namespace pos::register_shifts
