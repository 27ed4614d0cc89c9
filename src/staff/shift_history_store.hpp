// Read-only views of worked time: one user's recent shifts, the team's
// completed shifts, the exception engine's compact list, and the recorded
// shift exceptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

// The start of a window of the last `days` days: now - days x 86,400 s, as RFC
// 3339 UTC text. A bound the clock cannot represent saturates to the first or
// last instant of four-digit years, which every stored text sorts after or
// before.
std::string days_back_bound(Instant now, std::int64_t days);

// The user's shifts of every status with `clock_in` >= the bound (`days` used
// as given: 0 or negative finds nothing ordinary), latest first.
Result<json::Value> db_get_user_shifts(db::Database& db, std::int64_t user_id, std::int32_t days, Instant now);
// Completed shifts of all users within the last max(days, 0) days, latest first.
Result<json::Value> db_get_team_shift_history(db::Database& db, std::int32_t days, Instant now);

// One worked shift as the exception engine compares it with the plan.
struct WorkedShiftWindow {
  std::int64_t shift_id = 0;
  std::int64_t user_id = 0;
  Instant clock_in;
  std::optional<Instant> clock_out;  // none while blank or unreadable
  bool completed = false;

  friend bool operator==(const WorkedShiftWindow&, const WorkedShiftWindow&) = default;
};

// Shifts with `clock_in` >= `lower_bound` (text), one user's or everyone's,
// by user, clock-in text and id. Rows whose clock-in reads neither as RFC 3339
// nor as "YYYY-MM-DD HH:MM:SS", or whose status is neither "active" nor
// "completed", are left out.
Result<std::vector<WorkedShiftWindow>> list_user_time_shifts_for_exceptions(db::Database& db,
                                                                            std::optional<std::int64_t> user_id,
                                                                            std::string_view lower_bound);

// Recorded exceptions, dismissed ones included, newest `recorded_at` first
// (then higher id); one user's when given, `recorded_at` >= `since` (as text)
// when given.
Result<json::Value> db_get_shift_exceptions(db::Database& db, std::optional<std::int64_t> user_id,
                                            const std::optional<std::string>& since);

}  // namespace pos::staff
