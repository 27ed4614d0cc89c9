// Reporting periods: reading a period from a command argument, its window of
// instants (UTC, both bounds inclusive; weeks begin on Monday), the window of
// the same length before it, and the two small tables keyed by the period.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"
#include "staff/performance_records.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

struct PeriodWindow {
  Instant start;
  Instant end;

  friend bool operator==(const PeriodWindow&, const PeriodWindow&) = default;
};

// A text is one of "today", "this_week", "this_month", "last_30_days"
// (exactly); any other JSON value is read in the tagged form.
Result<Period> parse_period(const json::Value& value);

// The window of `period` around `now`. A custom range is read here: dates
// "%Y-%m-%d", end not before start, at most 366 days apart.
Result<PeriodWindow> period_window(const Period& period, Instant now);

// The window of the same length that ends where `window` starts (inclusive);
// none for a window without length.
std::optional<PeriodWindow> previous_window(const PeriodWindow& window);

// "daily", "weekly", "monthly" for today, this week and this month.
std::optional<std::string> period_granularity(const Period& period);
std::string period_label(const Period& period);

// The form in which a bound is stored and compared with time stamp texts:
// RFC 3339 UTC, "+00:00", a fraction of 3, 6 or 9 digits only when needed.
std::string window_text(Instant at);

// How a window is matched against a time stamp column whose rows may hold the
// database's own "YYYY-MM-DD HH:MM:SS" or RFC 3339 texts: a loose date range
// that an index can use, then the exact test through datetime() against the
// bounds written in the database's form (a fraction of a second dropped).
struct WindowBounds {
  std::string loose_start;  // "YYYY-MM-DD" a day before the start
  std::string loose_end;    // "YYYY-MM-DD" two days after the end (exclusive)
  std::string start;        // "YYYY-MM-DD HH:MM:SS"
  std::string end;
};
WindowBounds window_bounds(Instant start, Instant end);
// The same from two window texts; none when either is no RFC 3339 text.
std::optional<WindowBounds> window_bounds_of(std::string_view start, std::string_view end);

// "(col >= ?a AND col < ?b AND datetime(col) >= ?c AND datetime(col) <= ?d)"
// with a = first_param and the bounds bound in WindowBounds order. `column`
// is a fixed name from our own code, never input.
std::string in_window_sql(std::string_view column, int first_param);

}  // namespace pos::staff
