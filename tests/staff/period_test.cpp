// Reporting periods: reading a period argument, its window and the window
// before it.
#include "staff/period.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"

namespace pos::test {
namespace {

using staff::Instant;
using staff::Period;
using staff::PeriodKind;

Instant at(const char* text) { return staff::parse_rfc3339(text).value(); }

// "ok:<kind>[:<start>:<end>]" or "err:<text>".
std::string read(const std::string& json_text) {
  const auto value = json::parse_json_value_text(json_text).value();
  const auto period = staff::parse_period(value);
  if (!period) return "err:" + period.error().message;
  std::string out = "ok:" + staff::period_label(*period);
  if (period->kind == PeriodKind::CustomRange) out += ":" + period->start + ":" + period->end;
  return out;
}

TEST(PeriodTest, ReadsTheTextAndTaggedForms) {
  const std::string unknown_tail =
      "'. Use 'today', 'this_week', 'this_month', 'last_30_days', or a custom_range object";
  const std::string variants = "expected one of `today`, `this_week`, `this_month`, `last30_days`, `custom_range`";
  const struct {
    const char* json;
    std::string expected;
  } cases[] = {
      {R"("today")", "ok:today"},
      {R"("this_week")", "ok:this_week"},
      {R"("this_month")", "ok:this_month"},
      {R"("last_30_days")", "ok:last_30_days"},
      {R"({"kind":"last30_days"})", "ok:last_30_days"},
      // The two spellings of the last thirty days belong each to one form only.
      {R"("last30_days")", "err:Unknown period 'last30_days" + unknown_tail},
      {R"({"kind":"last_30_days"})", "err:Invalid period payload: unknown variant `last_30_days`, " + variants},
      {R"("Today")", "err:Unknown period 'Today" + unknown_tail},
      {R"(" today")", "err:Unknown period ' today" + unknown_tail},
      {R"({"kind":"Today"})", "err:Invalid period payload: unknown variant `Today`, " + variants},
      {"null", "err:Invalid period payload: invalid type: null, expected internally tagged enum Period"},
      {"5", "err:Invalid period payload: invalid type: integer `5`, expected internally tagged enum Period"},
      {R"({"start":"2025-01-01"})", "err:Invalid period payload: missing field `kind`"},
      {R"({"kind":3})", "err:Invalid period payload: invalid type: integer `3`, expected variant identifier"},
      // Extra members of a plain period are ignored.
      {R"({"kind":"today","start":"2025-01-01"})", "ok:today"},
      {R"(["today"])", "ok:today"},
      {R"(["today",1])", "err:Invalid period payload: invalid length 1, expected 0 elements in sequence"},
      {"[]", "err:Invalid period payload: missing field `kind`"},
      // Custom ranges: object and array form read alike; dates are not read yet.
      {R"({"end":"2025-03-09","kind":"custom_range","start":"2025-03-01"})",
       "ok:custom_range:2025-03-01:2025-03-09"},
      {R"(["custom_range","2025-03-01","2025-03-09"])", "ok:custom_range:2025-03-01:2025-03-09"},
      {R"({"kind":"custom_range","start":"junk","end":"2025-03-09"})", "ok:custom_range:junk:2025-03-09"},
      {R"({"kind":"custom_range","end":"2025-03-09"})", "err:Invalid period payload: missing field `start`"},
      {R"({"kind":"custom_range"})", "err:Invalid period payload: missing field `start`"},
      {R"({"kind":"custom_range","start":"2025-03-01"})", "err:Invalid period payload: missing field `end`"},
      {R"({"kind":"custom_range","start":5,"end":"2025-03-09"})",
       "err:Invalid period payload: invalid type: integer `5`, expected a string"},
      {R"(["custom_range"])",
       "err:Invalid period payload: invalid length 0, expected struct variant Period::CustomRange with 2 elements"},
      {R"(["custom_range","2025-03-01"])",
       "err:Invalid period payload: invalid length 1, expected struct variant Period::CustomRange with 2 elements"},
      {R"(["custom_range","a","b","c"])",
       "err:Invalid period payload: invalid length 3, expected 2 elements in sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.json), c.expected) << c.json;
}

TEST(PeriodTest, WindowsAreWholeDaysWeeksMonthsOrTheLastThirtyDaysToTheNanosecond) {
  const struct {
    Period period;
    const char* now;
    std::string expected;  // "start|end" or the failure text
  } cases[] = {
      {Period::of(PeriodKind::Today), "2026-03-01T10:00:00.25Z",
       "2026-03-01T00:00:00+00:00|2026-03-01T23:59:59.999999999+00:00"},
      // 2026-03-01 is a Sunday: the week began the Monday before.
      {Period::of(PeriodKind::ThisWeek), "2026-03-01T23:00:00Z",
       "2026-02-23T00:00:00+00:00|2026-03-01T23:59:59.999999999+00:00"},
      {Period::of(PeriodKind::ThisWeek), "2026-03-02T00:00:00Z",
       "2026-03-02T00:00:00+00:00|2026-03-08T23:59:59.999999999+00:00"},
      {Period::of(PeriodKind::ThisMonth), "2024-02-10T12:00:00Z",
       "2024-02-01T00:00:00+00:00|2024-02-29T23:59:59.999999999+00:00"},
      {Period::of(PeriodKind::ThisMonth), "2025-12-31T23:59:59Z",
       "2025-12-01T00:00:00+00:00|2025-12-31T23:59:59.999999999+00:00"},
      {Period::of(PeriodKind::Last30Days), "2025-03-10T14:05:09.5Z",
       "2025-02-08T14:05:09.500+00:00|2025-03-10T14:05:09.500+00:00"},
      {Period::custom_range("2025-03-05", "2025-03-05"), "2026-03-01T10:00:00Z",
       "2025-03-05T00:00:00+00:00|2025-03-05T23:59:59.999999999+00:00"},
      {Period::custom_range("2024-01-01", "2025-01-01"), "2026-03-01T10:00:00Z",
       "2024-01-01T00:00:00+00:00|2025-01-01T23:59:59.999999999+00:00"},
      {Period::custom_range("2023-01-01", "2024-01-03"), "2026-03-01T10:00:00Z",
       "custom_range span 367 days exceeds 366-day limit"},
      {Period::custom_range("2025-03-05", "2025-03-04"), "2026-03-01T10:00:00Z",
       "custom_range start (2025-03-05) is later than end (2025-03-04)"},
      // The start is examined first.
      {Period::custom_range("2025-13-01", "junk"), "2026-03-01T10:00:00Z",
       "Invalid custom_range start (2025-13-01): input is out of range"},
      {Period::custom_range("2025-02-30", "2025-03-01"), "2026-03-01T10:00:00Z",
       "Invalid custom_range start (2025-02-30): input is out of range"},
      {Period::custom_range("2025-03-01", "2025/03/02"), "2026-03-01T10:00:00Z",
       "Invalid custom_range end (2025/03/02): input contains invalid characters"},
      {Period::custom_range("2025-03-01", "2025-03-02 "), "2026-03-01T10:00:00Z",
       "Invalid custom_range end (2025-03-02 ): trailing input"},
      {Period::custom_range("", "2025-03-02"), "2026-03-01T10:00:00Z",
       "Invalid custom_range start (): premature end of input"},
  };
  for (const auto& c : cases) {
    const auto window = staff::period_window(c.period, at(c.now));
    const std::string got = window ? staff::window_text(window->start) + "|" + staff::window_text(window->end)
                                   : window.error().message;
    EXPECT_EQ(got, c.expected) << staff::period_label(c.period) << " at " << c.now;
  }
}

TEST(PeriodTest, ThePreviousWindowHasTheSameLengthAndEndsAtTheStart) {
  const struct {
    Period period;
    const char* now;
    std::string expected;
  } cases[] = {
      {Period::of(PeriodKind::Today), "2026-03-01T10:00:00Z",
       "2026-02-28T00:00:00.000000001+00:00|2026-03-01T00:00:00+00:00"},
      // Thirty-one days less a nanosecond, not the calendar month before.
      {Period::of(PeriodKind::ThisMonth), "2025-03-15T10:00:00Z",
       "2025-01-29T00:00:00.000000001+00:00|2025-03-01T00:00:00+00:00"},
      {Period::of(PeriodKind::Last30Days), "2025-03-10T14:05:09Z",
       "2025-01-09T14:05:09+00:00|2025-02-08T14:05:09+00:00"},
  };
  for (const auto& c : cases) {
    const auto previous = staff::previous_window(staff::period_window(c.period, at(c.now)).value());
    ASSERT_TRUE(previous);
    EXPECT_EQ(staff::window_text(previous->start) + "|" + staff::window_text(previous->end), c.expected)
        << staff::period_label(c.period);
  }
  const Instant t = at("2026-03-01T10:00:00Z");
  EXPECT_FALSE(staff::previous_window({t, t}));
}

TEST(PeriodTest, GranularityAndLabelFollowThePeriod) {
  EXPECT_EQ(staff::period_granularity(Period::of(PeriodKind::Today)), "daily");
  EXPECT_EQ(staff::period_granularity(Period::of(PeriodKind::ThisWeek)), "weekly");
  EXPECT_EQ(staff::period_granularity(Period::of(PeriodKind::ThisMonth)), "monthly");
  EXPECT_EQ(staff::period_granularity(Period::of(PeriodKind::Last30Days)), std::nullopt);
  EXPECT_EQ(staff::period_granularity(Period::custom_range("a", "b")), std::nullopt);
  EXPECT_EQ(staff::period_label(Period::of(PeriodKind::Last30Days)), "last_30_days");
  EXPECT_EQ(staff::period_label(Period::custom_range("a", "b")), "custom_range");
  // The tagged form written back reads as the same period.
  const Period range = Period::custom_range("2025-03-01", "2025-03-09");
  EXPECT_EQ(json::to_text(range), R"({"kind":"custom_range","start":"2025-03-01","end":"2025-03-09"})");
  EXPECT_EQ(json::Codec<Period>::from_value(json::Codec<Period>::to_value(range)).value(), range);
}

}  // namespace
}  // namespace pos::test
