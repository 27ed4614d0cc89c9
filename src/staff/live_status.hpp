// The team's live status: for every active user, clocked in, on a break or
// clocked out; the shift being worked now; and what was completed within a
// window (usually one day).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/record.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

struct StaffLiveStatus {
  std::int64_t user_id = 0;
  std::string status = "clocked_out";
  std::optional<std::int64_t> active_shift_id;
  std::optional<std::string> active_clock_in;
  double active_break_hours = 0;
  std::optional<std::string> active_break_started_at;
  double completed_work_hours = 0;
  double completed_break_hours = 0;
  double completed_overtime_hours = 0;
  std::optional<std::string> first_clock_in;

  friend bool operator==(const StaffLiveStatus&, const StaffLiveStatus&) = default;
};

POS_RECORD(StaffLiveStatus, "StaffLiveStatus",
           field("user_id", &StaffLiveStatus::user_id, required),
           field("status", &StaffLiveStatus::status, required),
           field("active_shift_id", &StaffLiveStatus::active_shift_id, optional),
           field("active_clock_in", &StaffLiveStatus::active_clock_in, optional),
           field("active_break_hours", &StaffLiveStatus::active_break_hours, required),
           field("active_break_started_at", &StaffLiveStatus::active_break_started_at, optional),
           field("completed_work_hours", &StaffLiveStatus::completed_work_hours, required),
           field("completed_break_hours", &StaffLiveStatus::completed_break_hours, required),
           field("completed_overtime_hours", &StaffLiveStatus::completed_overtime_hours, required),
           field("first_clock_in", &StaffLiveStatus::first_clock_in, optional));

// One record per active user, in the users' order (by name). Completed shifts
// count when their `clock_in` text lies within [day_start, day_end], both
// written as RFC 3339 UTC; "day_end must not be before day_start" otherwise.
Result<std::vector<StaffLiveStatus>> compute_team_live_status(db::Database& db, Instant day_start, Instant day_end);

// The `start` of the newest open break (no `end`, or an empty or non-text one)
// in a breaks text, scanning back over closed breaks; none when the text is no
// JSON array, when an element without a text `start` is met first, or when
// every break is closed.
std::optional<std::string> open_break_start(std::string_view breaks_json);

}  // namespace pos::staff
