// Worked shifts (table `time_shifts`): clocking in and out, the active-shift
// reads, and the owner and times lookups the other time-clock operations use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

inline constexpr std::string_view kAlreadyClockedIn = "already_clocked_in";
inline constexpr std::string_view kShiftNotFound = "shift_not_found";

// Opens an active shift in one immediate transaction; "already_clocked_in"
// when the user has one (checked first, and held by the one-active-shift index
// when two clock-ins race). Any other failure, the users reference of an
// unknown id included, is the database's own text. Answers the new id.
Result<std::int64_t> db_create_time_shift(db::Database& db, std::int64_t user_id, std::string_view user_name,
                                          std::string_view clock_in, std::string_view notes);

struct ShiftCompletion {
  std::string clock_out;
  std::string breaks_json;
  double total_hours = 0;
  double break_hours = 0;
  double work_hours = 0;
  double overtime_hours = 0;
};

// Completes (or completes again) the shift; "shift_not_found" when no row has
// that id — or, with `only_while_active`, when it is no longer active (a
// caller who may not complete it twice lost a race with another clock-out).
Result<void> db_complete_time_shift(db::Database& db, std::int64_t shift_id, const ShiftCompletion& completion,
                                    bool only_while_active);

// The user's active shift as a TimeShift object, or none.
Result<std::optional<json::Value>> get_active_shift(db::Database& db, std::int64_t user_id);
// Every active shift, latest clock-in text first.
Result<json::Value> db_get_all_active_shifts(db::Database& db);

// The owner of the shift, or none when no row has that id.
Result<std::optional<std::int64_t>> get_time_shift_user_id(db::Database& db, std::int64_t shift_id);

struct ShiftTimes {
  std::string clock_in;
  std::optional<std::string> clock_out;  // none while empty
  std::string status;
};
// The shift's clock-in, clock-out and status, or none when no row has that id.
Result<std::optional<ShiftTimes>> get_time_shift_times(db::Database& db, std::int64_t shift_id);

// Replaces the shift's breaks text; "shift_not_found" when no row has that id.
Result<void> db_update_shift_breaks(db::Database& db, std::int64_t shift_id, std::string_view breaks_json);
// The same on a connection the caller holds (inside its transaction).
Result<void> update_shift_breaks_on(db::Connection& connection, std::int64_t shift_id, std::string_view breaks_json);

}  // namespace pos::staff
