// A `time_shifts` row as every time-clock command answers it: a JSON object of
// the twelve columns below, keyed by column name.
#pragma once

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::staff {

// The select list the reader expects, in its order.
inline constexpr const char* kTimeShiftColumns =
    "id, user_id, user_name, clock_in, clock_out, breaks_json, "
    "total_hours, break_hours, work_hours, overtime_hours, status, notes";

// The columns the schema lets be NULL read as their defaults ("" for
// `clock_out` and `notes`, "[]" for `breaks_json`), so one old row never
// blanks a list; any other mistyped column fails the row.
Result<json::Value> read_time_shift_row(const db::Row& row);

}  // namespace pos::staff
