#include "staff/shift_exception_detection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace pos::staff {
namespace {

using std::chrono::seconds;

constexpr auto kMinimumOverlap = seconds(60);

std::int64_t overtime_threshold_minutes(double hours) {
  const double minutes = hours * 60.0;
  if (std::isnan(minutes)) return 0;
  if (minutes >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (minutes <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::llround(minutes));
}

// Identity: the planned shift when there is one, else the worked shift.
using Identity = std::tuple<std::int64_t, bool, std::int64_t, int>;

Identity identity_of(const DetectedException& e) {
  if (e.schedule_shift_id) return {e.user_id, true, *e.schedule_shift_id, static_cast<int>(e.kind)};
  return {e.user_id, false, e.time_shift_id.value_or(0), static_cast<int>(e.kind)};
}

Instant::duration overlap(Instant a_start, Instant a_end, Instant b_start, Instant b_end) {
  return std::min(a_end, b_end) - std::max(a_start, b_start);
}

}  // namespace

std::string_view exception_kind_text(ExceptionKind kind) {
  switch (kind) {
    case ExceptionKind::Late:
      return "late";
    case ExceptionKind::EarlyLeave:
      return "early_leave";
    case ExceptionKind::NoShow:
      return "no_show";
    case ExceptionKind::UnscheduledClockIn:
      return "unscheduled_clock_in";
    case ExceptionKind::Overtime:
      return "overtime";
    case ExceptionKind::MissingClockOut:
      return "missing_clock_out";
  }
  return "";
}

std::int64_t whole_minutes_between(Instant from, Instant to) {
  return std::chrono::duration_cast<seconds>(to - from).count() / 60;
}

std::vector<DetectedException> detect_exceptions(const std::vector<ScheduleWindow>& schedules,
                                                 const std::vector<WorkedShift>& worked,
                                                 const ExceptionThresholds& thresholds, Instant now) {
  std::vector<const ScheduleWindow*> plans;
  plans.reserve(schedules.size());
  for (const auto& s : schedules) plans.push_back(&s);
  std::ranges::sort(plans, {}, [](const ScheduleWindow* s) { return std::tie(s->start, s->id); });
  std::vector<const WorkedShift*> shifts;
  shifts.reserve(worked.size());
  for (const auto& t : worked) shifts.push_back(&t);
  std::ranges::sort(shifts, {}, [](const WorkedShift* t) { return std::tie(t->clock_in, t->id); });

  const std::int64_t overtime_limit = overtime_threshold_minutes(thresholds.overtime_hours);
  const bool real_time = thresholds.late_detection == LateDetectionMode::RealTime;
  std::vector<DetectedException> found;
  std::set<Identity> seen;
  auto produce = [&](DetectedException e) {
    if (seen.insert(identity_of(e)).second) found.push_back(e);
  };

  for (const WorkedShift* t : shifts) {
    const Instant matching_end = t->clock_out ? *t->clock_out : std::max(now, t->clock_in + kMinimumOverlap);
    const ScheduleWindow* match = nullptr;
    std::int64_t best_minutes = 0;
    for (const ScheduleWindow* s : plans) {
      if (s->user_id != t->user_id) continue;
      const auto shared = overlap(t->clock_in, matching_end, s->start, s->end);
      if (shared < kMinimumOverlap) continue;
      const std::int64_t minutes = std::chrono::duration_cast<seconds>(shared).count() / 60;
      // Plans come by start then id, so the first of equal overlaps wins.
      if (!match || minutes > best_minutes) {
        match = s;
        best_minutes = minutes;
      }
    }
    if (match) {
      const std::int64_t late = whole_minutes_between(match->start, t->clock_in);
      if (late > thresholds.late_minutes && (real_time || t->completed))
        produce({t->user_id, match->id, t->id, ExceptionKind::Late, late});
      if (t->clock_out) {
        const std::int64_t early = whole_minutes_between(*t->clock_out, match->end);
        if (early > thresholds.early_leave_minutes)
          produce({t->user_id, match->id, t->id, ExceptionKind::EarlyLeave, early});
      }
      const std::int64_t worked_minutes =
          std::max<std::int64_t>(0, whole_minutes_between(t->clock_in, t->clock_out.value_or(now)));
      const std::int64_t planned_minutes = std::max<std::int64_t>(0, whole_minutes_between(match->start, match->end));
      if (worked_minutes - planned_minutes > overtime_limit)
        produce({t->user_id, match->id, t->id, ExceptionKind::Overtime, worked_minutes - planned_minutes});
    } else {
      produce({t->user_id, std::nullopt, t->id, ExceptionKind::UnscheduledClockIn, 0});
    }
    if (!t->completed) {
      const std::int64_t open_minutes = whole_minutes_between(t->clock_in, now);
      const double open_hours = static_cast<double>(open_minutes) / 60.0;
      if (open_hours > thresholds.auto_close_hours) {
        std::optional<std::int64_t> plan_id;
        if (match) plan_id = match->id;
        produce({t->user_id, plan_id, t->id, ExceptionKind::MissingClockOut, open_minutes});
      }
    }
  }

  for (const ScheduleWindow* s : plans) {
    if (now < s->end + kMinimumOverlap) continue;
    const bool covered = std::ranges::any_of(shifts, [&](const WorkedShift* t) {
      return t->user_id == s->user_id &&
             overlap(t->clock_in, t->clock_out.value_or(now), s->start, s->end) >= kMinimumOverlap;
    });
    if (covered) continue;
    produce({s->user_id, s->id, std::nullopt, ExceptionKind::NoShow,
             std::max<std::int64_t>(0, whole_minutes_between(s->start, s->end))});
  }

  // Absent ids sort first: std::optional orders nullopt before any value.
  std::ranges::sort(found, {}, [](const DetectedException& e) {
    return std::tuple(e.user_id, e.schedule_shift_id, e.time_shift_id, static_cast<int>(e.kind), e.magnitude_minutes);
  });
  return found;
}

}  // namespace pos::staff
