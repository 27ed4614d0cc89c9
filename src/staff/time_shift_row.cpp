#include "staff/time_shift_row.hpp"

#include <string>

namespace pos::staff {

Result<json::Value> read_time_shift_row(const db::Row& row) {
  json::Object shift;
  shift.set("id", TRY(row.get_int64(0)));
  shift.set("user_id", TRY(row.get_int64(1)));
  shift.set("user_name", TRY(row.get_text(2)));
  shift.set("clock_in", TRY(row.get_text(3)));
  shift.set("clock_out", TRY(row.get_optional_text(4)).value_or(""));
  shift.set("breaks_json", TRY(row.get_optional_text(5)).value_or("[]"));
  shift.set("total_hours", TRY(row.get_double(6)));
  shift.set("break_hours", TRY(row.get_double(7)));
  shift.set("work_hours", TRY(row.get_double(8)));
  shift.set("overtime_hours", TRY(row.get_double(9)));
  shift.set("status", TRY(row.get_text(10)));
  shift.set("notes", TRY(row.get_optional_text(11)).value_or(""));
  return json::Value(std::move(shift));
}

}  // namespace pos::staff
