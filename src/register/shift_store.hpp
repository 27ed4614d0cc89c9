// The register shifts of the cash drawer: opening, reading, and the sale and
// refund amounts that land on the open shift's running totals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "register/shift_records.hpp"

namespace pos::register_shifts {

// The two forms of an amount that every shift addition applies: the amount
// rounded to cents, and those cents.
struct ShiftAmount {
  double rounded = 0.0;
  std::int64_t cents = 0;
};
ShiftAmount shift_amount(double amount);

// Opens a shift; one shift is open at a time, so opening while any shift is
// open is refused ("Invalid parameter name: A register shift is already open").
Result<std::int64_t> db_create_register_shift(db::Database& db, std::string_view shift_id, std::string_view opened_at,
                                              double opening_balance, std::string_view opened_by);
// The open shift with the latest opening, or none.
Result<std::optional<RegisterShiftRecord>> db_get_active_register_shift(db::Database& db);
// The same read on a connection the caller already holds (inside its write).
Result<std::optional<RegisterShiftRecord>> get_active_register_shift_on(db::Connection& connection);
// Every shift, latest opening first.
Result<std::vector<RegisterShiftRecord>> db_get_all_register_shifts(db::Database& db);

// Adds a sale to the open shift's cash totals when `method` is exactly
// "cash", else to its card totals. Without an open shift it is refused
// ("Invalid parameter name: No open register shift").
Result<void> add_sale_to_open_shift(db::Database& db, double amount, std::string_view method);
Result<void> add_refund_to_open_shift(db::Database& db, double amount);

// Adds one payment entry of a stored sale to the open shift, once: the
// effect key "shift:<sale>:<max(entry, 0)>" makes a repeated or retried job
// add nothing. The amount and method are the sale's own (its total and
// method, or the entry's row among its split tenders).
Result<void> db_record_post_commit_shift_sale_once(db::Database& db, std::int64_t job_id, std::int64_t sale_id,
                                                   std::int64_t entry_index);

// The row id of the newest shift carrying `shift_id` ("Query returned no
// rows" when there is none): several rows may share the text, and the
// newest is the one in use.
Result<std::int64_t> shift_row_id(db::Connection& connection, std::string_view shift_id);

}  // namespace pos::register_shifts
