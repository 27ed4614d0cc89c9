// Whose clock a clock time comes from, and the hours a completed shift gets.
// Staff clock in and out at the server's time; only a holder of
// "time_clock.manage" may record another time (a forgotten clock-out, a
// correction), and never one in the future beyond a small drift allowance.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "staff/break_entry.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

inline constexpr std::string_view kInvalidClockTime = "invalid_clock_time";
inline constexpr std::string_view kManageKey = "time_clock.manage";
inline constexpr std::string_view kClockInOutKey = "time_clock.clock_in_out";
inline constexpr std::string_view kViewOthersKey = "time_clock.view_others";
// How far ahead of the server's clock a manager's time may lie (terminal clocks drift).
inline constexpr std::chrono::minutes kClockDriftAllowance{5};

// The clock time to store, as RFC 3339 UTC with "+00:00". Without the manager's
// key: `now`, whatever was sent. With it: the sent text when it reads as RFC
// 3339 and lies no later than now + the allowance. Either way a time before
// `not_before` (a clock-out before its clock-in) is refused; every refusal is
// "invalid_clock_time".
Result<std::string> decide_clock_time(std::string_view sent, bool may_set_time, Instant now,
                                      std::optional<Instant> not_before = std::nullopt);

// A stored clock-in as an instant: RFC 3339, or the database's own
// "YYYY-MM-DD HH:MM:SS" taken as UTC; none for anything else.
std::optional<Instant> read_stored_clock_time(std::string_view text);

struct ShiftHours {
  double total = 0;
  double breaks = 0;
  double work = 0;
  double overtime = 0;
};

// Hours of a shift from its clock times and its accepted breaks; the caller's
// overtime figure is kept within [0, work] (NaN counts as 0).
ShiftHours shift_hours(Instant clock_in, Instant clock_out, const std::vector<BreakEntry>& breaks,
                       double sent_overtime);

}  // namespace pos::staff
