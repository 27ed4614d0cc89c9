#include "staff/break_rules.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "json/json.hpp"

namespace pos::staff {

std::string BreakValidationError::text() const {
  switch (kind) {
    case Kind::MalformedJson:
      return "malformed breaks_json: " + detail;
    case Kind::InvalidTimestamp:
      return fmt::format("break[{}].{} is not a valid RFC 3339 timestamp", index, detail);
    case Kind::EndNotAfterStart:
      return fmt::format("break[{}].end is not strictly greater than break[{}].start", index, index);
    case Kind::StartBeforeClockIn:
      return fmt::format("break[{}].start is before the shift's clock_in", index);
    case Kind::EndAfterWindowEnd:
      return fmt::format("break[{}].end is after the shift's clock_out (or current time for active shifts)", index);
    case Kind::Overlap:
      return fmt::format("break[{}] overlaps break[{}] by {} second(s) (1s or more is rejected)", index, other,
                         seconds);
  }
  return {};
}

BreakCheck check_shift_breaks(std::string_view breaks_json, Instant clock_in, Instant window_end) {
  using Kind = BreakValidationError::Kind;
  auto read = json::from_text<std::vector<BreakEntry>>(breaks_json);
  if (!read) return std::unexpected(BreakValidationError{Kind::MalformedJson, read.error().message});
  const std::vector<BreakEntry>& breaks = *read;

  struct Span {
    Instant start, end;
  };
  std::vector<Span> spans;
  spans.reserve(breaks.size());
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    const auto start = parse_rfc3339(breaks[i].start);
    if (!start) return std::unexpected(BreakValidationError{Kind::InvalidTimestamp, "start", i});
    const auto end = parse_rfc3339(breaks[i].end);
    if (!end) return std::unexpected(BreakValidationError{Kind::InvalidTimestamp, "end", i});
    if (*end <= *start) return std::unexpected(BreakValidationError{Kind::EndNotAfterStart, {}, i});
    if (*start < clock_in) return std::unexpected(BreakValidationError{Kind::StartBeforeClockIn, {}, i});
    if (*end > window_end) return std::unexpected(BreakValidationError{Kind::EndAfterWindowEnd, {}, i});
    spans.push_back({*start, *end});
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    for (std::size_t j = i + 1; j < spans.size(); ++j) {
      const Instant later_start = std::max(spans[i].start, spans[j].start);
      const Instant earlier_end = std::min(spans[i].end, spans[j].end);
      if (earlier_end <= later_start) continue;
      // Positive, so rounding down is rounding toward zero.
      const std::int64_t whole = whole_seconds_between(later_start, earlier_end);
      if (whole >= 1) return std::unexpected(BreakValidationError{Kind::Overlap, {}, i, j, whole});
    }
  }
  return std::move(*read);
}

double break_hours_of(const std::vector<BreakEntry>& breaks) {
  double total = 0;
  for (const auto& entry : breaks) {
    const auto start = parse_rfc3339(entry.start);
    const auto end = parse_rfc3339(entry.end);
    if (start && end && *end > *start) total += hours_between(*start, *end);
  }
  return total;
}

}  // namespace pos::staff
