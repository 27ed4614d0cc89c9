// Planned shifts against worked shifts: the six kinds of shift exception,
// found by a pure computation over one or more employees' shifts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "staff/exception_thresholds.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

// In result order.
enum class ExceptionKind { Late, EarlyLeave, NoShow, UnscheduledClockIn, Overtime, MissingClockOut };

std::string_view exception_kind_text(ExceptionKind kind);

// One planned shift, its start and end already in UTC; end is after start.
struct ScheduleWindow {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  Instant start;
  Instant end;
};

struct WorkedShift {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  Instant clock_in;
  std::optional<Instant> clock_out;
  bool completed = false;
};

struct DetectedException {
  std::int64_t user_id = 0;
  std::optional<std::int64_t> schedule_shift_id;
  std::optional<std::int64_t> time_shift_id;
  ExceptionKind kind = ExceptionKind::Late;
  std::int64_t magnitude_minutes = 0;

  friend bool operator==(const DetectedException&, const DetectedException&) = default;
};

// Whole minutes from `from` to `to`, seconds and minutes truncated toward zero.
std::int64_t whole_minutes_between(Instant from, Instant to);

// Every exception of the shifts at `now`, each identity once, sorted by user,
// planned shift, worked shift (absent first), kind and magnitude.
std::vector<DetectedException> detect_exceptions(const std::vector<ScheduleWindow>& schedules,
                                                 const std::vector<WorkedShift>& worked,
                                                 const ExceptionThresholds& thresholds, Instant now);

}  // namespace pos::staff
