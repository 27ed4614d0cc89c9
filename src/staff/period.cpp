#include "staff/period.hpp"

#include <array>
#include <cstdio>
#include <chrono>
#include <string_view>

#include "json/errors.hpp"
#include "json/text_reader.hpp"
#include "json/writer.hpp"

namespace pos::json {
namespace {

using staff::Period;
using staff::PeriodKind;

constexpr std::array<std::string_view, 5> kTags = {"today", "this_week", "this_month", "last30_days",
                                                   "custom_range"};
constexpr std::string_view kCustomRangeExpected = "struct variant Period::CustomRange";

Result<PeriodKind> read_tag(const Value& tag) {
  if (!tag.is_string()) return std::unexpected(invalid_type(found_of(tag), "variant identifier"));
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (kTags[i] == tag.as_string()) return static_cast<PeriodKind>(i);
  }
  return std::unexpected(unknown_variant(tag.as_string(), kTags));
}

Result<Period> from_array(const Array& elements) {
  if (elements.empty()) return std::unexpected(missing_field("kind"));
  const PeriodKind kind = TRY(read_tag(elements[0]));
  const std::size_t rest = elements.size() - 1;
  if (kind != PeriodKind::CustomRange) {
    if (rest != 0) return std::unexpected(invalid_length(rest, "0 elements in sequence"));
    return Period::of(kind);
  }
  if (rest < 2) {
    return std::unexpected(invalid_length(rest, std::string(kCustomRangeExpected) + " with 2 elements"));
  }
  if (rest > 2) return std::unexpected(invalid_length(rest, "2 elements in sequence"));
  auto start = TRY(StringCodec::from_value(elements[1]));
  auto end = TRY(StringCodec::from_value(elements[2]));
  return Period::custom_range(std::move(start), std::move(end));
}

Result<Period> from_object(const Object& members) {
  const Value* tag = members.find("kind");
  if (tag == nullptr) return std::unexpected(missing_field("kind"));
  const PeriodKind kind = TRY(read_tag(*tag));
  if (kind != PeriodKind::CustomRange) return Period::of(kind);
  // Keys are unique in a value tree, so a repeated member cannot reach here.
  const Value* start = members.find("start");
  if (start == nullptr) return std::unexpected(missing_field("start"));
  const Value* end = members.find("end");
  if (end == nullptr) return std::unexpected(missing_field("end"));
  auto start_text = TRY(StringCodec::from_value(*start));
  auto end_text = TRY(StringCodec::from_value(*end));
  return Period::custom_range(std::move(start_text), std::move(end_text));
}

}  // namespace

Result<Period> PeriodCodec::from_value(const Value& v) {
  if (v.is_object()) return from_object(v.as_object());
  if (v.is_array()) return from_array(v.as_array());
  return std::unexpected(invalid_type(found_of(v), expected()));
}

Result<Period> PeriodCodec::from_text(TextReader& r) {
  const Value v = TRY(r.parse_value());
  return from_value(v);
}

Value PeriodCodec::to_value(const Period& p) {
  Object o;
  o.set("kind", Value(kTags[static_cast<std::size_t>(p.kind)]));
  if (p.kind == PeriodKind::CustomRange) {
    o.set("start", Value(p.start));
    o.set("end", Value(p.end));
  }
  return Value(std::move(o));
}

void PeriodCodec::write(std::string& out, const Period& p) {
  out.append("{\"kind\":");
  write_string(out, kTags[static_cast<std::size_t>(p.kind)]);
  if (p.kind == PeriodKind::CustomRange) {
    out.append(",\"start\":");
    write_string(out, p.start);
    out.append(",\"end\":");
    write_string(out, p.end);
  }
  out.push_back('}');
}

}  // namespace pos::json

namespace pos::staff {
namespace {

using namespace std::chrono;

constexpr auto kLastNanosecond = nanoseconds(86'400'000'000'000 - 1);

// "%Y-%m-%d": a four-digit year, a month and a day of one or two digits.
Result<sys_days> parse_calendar_date(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&](std::size_t min, std::size_t max, int& out) -> Result<void> {
    std::size_t n = 0;
    out = 0;
    while (i < text.size() && n < max && text[i] >= '0' && text[i] <= '9') {
      out = out * 10 + (text[i] - '0');
      ++i;
      ++n;
    }
    if (n >= min) return {};
    if (i >= text.size()) return fail("premature end of input");
    return fail("input contains invalid characters");
  };
  auto dash = [&]() -> Result<void> {
    if (i >= text.size()) return fail("premature end of input");
    if (text[i] != '-') return fail("input contains invalid characters");
    ++i;
    return {};
  };
  int y = 0, m = 0, d = 0;
  TRY(digits(4, 4, y));
  TRY(dash());
  TRY(digits(1, 2, m));
  TRY(dash());
  TRY(digits(1, 2, d));
  if (i != text.size()) return fail("trailing input");
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return fail("input is out of range");
  return sys_days{ymd};
}

}  // namespace

Result<Period> parse_period(const json::Value& value) {
  if (value.is_string()) {
    const std::string& text = value.as_string();
    if (text == "today") return Period::of(PeriodKind::Today);
    if (text == "this_week") return Period::of(PeriodKind::ThisWeek);
    if (text == "this_month") return Period::of(PeriodKind::ThisMonth);
    if (text == "last_30_days") return Period::of(PeriodKind::Last30Days);
    return fail("Unknown period '" + text +
                "'. Use 'today', 'this_week', 'this_month', 'last_30_days', or a custom_range object");
  }
  auto read = json::Codec<Period>::from_value(value);
  if (!read) return fail("Invalid period payload: " + read.error().message);
  return read;
}

Result<PeriodWindow> period_window(const Period& period, Instant now) {
  const sys_days today = floor<days>(now);
  switch (period.kind) {
    case PeriodKind::Today:
      return PeriodWindow{today, today + kLastNanosecond};
    case PeriodKind::ThisWeek: {
      const unsigned since_monday = weekday{today}.iso_encoding() - 1;
      const sys_days monday = today - days{since_monday};
      return PeriodWindow{monday, monday + days{6} + kLastNanosecond};
    }
    case PeriodKind::ThisMonth: {
      const year_month_day ymd{today};
      const year_month_day first{ymd.year() / ymd.month() / 1};
      if (!first.ok()) return fail("Invalid current month");
      const year_month_day next{(first.year() / first.month() + months{1}) / 1};
      if (!next.ok()) return fail("Invalid next month");
      return PeriodWindow{sys_days{first}, sys_days{next} - days{1} + kLastNanosecond};
    }
    case PeriodKind::Last30Days:
      return PeriodWindow{now - seconds{2'592'000}, now};
    case PeriodKind::CustomRange: {
      auto start = parse_calendar_date(period.start);
      if (!start) return fail("Invalid custom_range start (" + period.start + "): " + start.error().message);
      auto end = parse_calendar_date(period.end);
      if (!end) return fail("Invalid custom_range end (" + period.end + "): " + end.error().message);
      if (*end < *start) {
        return fail("custom_range start (" + period.start + ") is later than end (" + period.end + ")");
      }
      const auto span = (*end - *start).count();
      if (span >= 367) return fail("custom_range span " + std::to_string(span) + " days exceeds 366-day limit");
      return PeriodWindow{*start, *end + kLastNanosecond};
    }
  }
  return fail("Invalid current month");
}

std::optional<PeriodWindow> previous_window(const PeriodWindow& window) {
  const auto length = window.end - window.start;
  if (length <= Instant::duration::zero()) return std::nullopt;
  return PeriodWindow{window.start - length, window.start};
}

std::optional<std::string> period_granularity(const Period& period) {
  switch (period.kind) {
    case PeriodKind::Today: return "daily";
    case PeriodKind::ThisWeek: return "weekly";
    case PeriodKind::ThisMonth: return "monthly";
    default: return std::nullopt;
  }
}

std::string period_label(const Period& period) {
  switch (period.kind) {
    case PeriodKind::Today: return "today";
    case PeriodKind::ThisWeek: return "this_week";
    case PeriodKind::ThisMonth: return "this_month";
    case PeriodKind::Last30Days: return "last_30_days";
    case PeriodKind::CustomRange: return "custom_range";
  }
  return "today";
}

std::string window_text(Instant at) { return rfc3339_utc(at); }

namespace {

std::string sql_date_time(Instant at) {
  const auto secs = floor<seconds>(at);
  const sys_days day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

std::string sql_date(sys_days day) { return sql_date_time(day).substr(0, 10); }

}  // namespace

WindowBounds window_bounds(Instant start, Instant end) {
  return WindowBounds{sql_date(floor<days>(start) - days{1}), sql_date(floor<days>(end) + days{2}),
                      sql_date_time(start), sql_date_time(end)};
}

std::optional<WindowBounds> window_bounds_of(std::string_view start, std::string_view end) {
  auto s = parse_rfc3339(start);
  auto e = parse_rfc3339(end);
  if (!s || !e) return std::nullopt;
  return window_bounds(*s, *e);
}

std::string in_window_sql(std::string_view column, int first_param) {
  const std::string c(column);
  auto p = [&](int i) { return "?" + std::to_string(first_param + i); };
  return "(" + c + " >= " + p(0) + " AND " + c + " < " + p(1) + " AND datetime(" + c + ") >= " + p(2) +
         " AND datetime(" + c + ") <= " + p(3) + ")";
}

}  // namespace pos::staff
