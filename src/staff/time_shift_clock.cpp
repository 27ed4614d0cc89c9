#include "staff/time_shift_clock.hpp"

#include <algorithm>
#include <cmath>

#include "staff/break_rules.hpp"

namespace pos::staff {

Result<std::string> decide_clock_time(std::string_view sent, bool may_set_time, Instant now,
                                      std::optional<Instant> not_before) {
  Instant at = now;
  if (may_set_time) {
    const auto read = parse_rfc3339(sent);
    if (!read || *read > now + kClockDriftAllowance)
      return fail(std::string(kInvalidClockTime), ErrorKind::InvalidInput);
    at = *read;
  }
  if (not_before && at < *not_before) return fail(std::string(kInvalidClockTime), ErrorKind::InvalidInput);
  return write_rfc3339_utc(at);
}

std::optional<Instant> read_stored_clock_time(std::string_view text) {
  if (auto at = parse_rfc3339(text)) return *at;
  return parse_sql_date_time(text);
}

ShiftHours shift_hours(Instant clock_in, Instant clock_out, const std::vector<BreakEntry>& breaks,
                       double sent_overtime) {
  ShiftHours hours;
  hours.total = hours_between(clock_in, clock_out);
  hours.breaks = break_hours_of(breaks);
  hours.work = hours.total - hours.breaks;
  hours.overtime = std::isnan(sent_overtime) ? 0.0 : std::clamp(sent_overtime, 0.0, std::max(hours.work, 0.0));
  return hours;
}

}  // namespace pos::staff
