// The billing rules shared by enrolment, transfer, conversion and the charge run.
#include <gtest/gtest.h>

#include "education/enrollment_billing.hpp"
#include "education/identifiers.hpp"

namespace pos::education {
namespace {

using namespace std::chrono;

sys_days day(int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / std::chrono::day{d}}; }

TEST(EnrollmentBilling, NextMonthlyChargeClampsTheDayAndStopsAtTheGroupEnd) {
  struct Case {
    const char* mode;
    sys_days first_due;
    sys_days group_end;
    std::optional<std::string> next;
  };
  const Case cases[] = {
      {"monthly", day(2024, 1, 31), day(2024, 12, 31), "2024-02-29"},
      {"monthly", day(2023, 1, 31), day(2023, 12, 31), "2023-02-28"},
      {"monthly", day(2024, 3, 15), day(2024, 12, 31), "2024-04-15"},
      {"monthly", day(2024, 12, 31), day(2025, 6, 30), "2025-01-31"},
      {"monthly", day(2024, 9, 5), day(2024, 10, 5), "2024-10-05"},  // the end date itself stands
      {"monthly", day(2024, 1, 31), day(2024, 2, 28), std::nullopt},
      {"term", day(2024, 9, 1), day(2025, 6, 30), std::nullopt},
      {"package", day(2024, 9, 1), day(2025, 6, 30), std::nullopt},
      {"Monthly", day(2024, 9, 1), day(2025, 6, 30), std::nullopt},
  };
  for (const auto& c : cases) {
    auto next = next_monthly_charge_date(c.mode, c.first_due, c.group_end);
    std::optional<std::string> text;
    if (next) text = format_iso_date(*next);
    EXPECT_EQ(text, c.next) << c.mode << " " << format_iso_date(c.first_due);
  }
}

TEST(EnrollmentBilling, PeriodKeysAndDescriptionsFollowTheMode) {
  struct Case {
    const char* mode;
    std::optional<std::string> session;
    const char* key;
    const char* description;
  };
  const Case cases[] = {
      {"term", std::nullopt, "term:2024-09-05", "Term course fee"},
      {"monthly", std::nullopt, "month:2024-09", "Monthly course fee - 2024-09"},
      {"package", std::nullopt, "package:edu-enrollment-1", "Course package fee"},
      {"per_hour", std::nullopt, "hour:2024-09-05", "Hourly course fee - 2024-09-05"},
      {"per_session", std::nullopt, "session:initial", "Session course fee"},
      {"per_session", "S1", "session:S1", "Session fee - S1"},
      {"weekly", std::nullopt, "once:2024-09-05", "Course fee"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_billing_period_key(c.mode, day(2024, 9, 5), "edu-enrollment-1", c.session), c.key) << c.mode;
    EXPECT_EQ(make_charge_description(c.mode, day(2024, 9, 5), c.session), c.description) << c.mode;
  }
}

}  // namespace
}  // namespace pos::education
