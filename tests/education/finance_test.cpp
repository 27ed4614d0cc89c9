// The finance report: period figures, the state now, and the overdue
// balance aged against today's UTC date.
#include "education/finance_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

class FinanceReport : public FeeOfficeTest {
 protected:
  Result<education::EducationFinanceReport> report(const std::string& from, const std::string& to) {
    // 22:00 UTC on the 31st is already April further east: today stays the 31st.
    set_local_zone("XYZ-5");
    return education::db_education_finance_report(database(), from, to, utc(2025, 3, 31, 22, 0));
  }
};

TEST_F(FinanceReport, AgesTheOverdueBalanceAt30And60Days) {
  const std::string young = seed_student("Young");
  const std::string middle = seed_student("Middle");
  const std::string old = seed_student("Old");
  const std::string today = seed_student("Today", "paused");
  seed_charge(young, "2025-03-30", 1);          // 1 day
  seed_charge(young, "2025-03-01", 10);         // 30 days
  seed_charge(middle, "2025-02-28", 100);       // 31 days
  seed_charge(middle, "2025-01-30", 1000);      // 60 days
  seed_charge(old, "2025-01-29", 10000);        // 61 days
  seed_charge(old, "2024-06-01", 3000, 1000);   // partly paid: its unpaid part
  seed_charge(old, "2024-06-01", 500, 500);     // paid
  seed_charge(today, "2025-03-31", 100000);     // due today: open, not overdue
  seed_charge(today, "2025-01-01", 700, 0, "void", "2025-03-05T12:00:00+00:00");
  seed_charge(today, "2025-05-01", 700, 0, "void", "2025-04-01T00:30:00+00:00");

  const auto r = report("2025-03-01", "2025-03-31");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->overdue_0_30_cents, 11);
  EXPECT_EQ(r->overdue_31_60_cents, 1100);
  EXPECT_EQ(r->overdue_61_plus_cents, 12000);
  EXPECT_EQ(r->overdue_accounts, 3);
  EXPECT_EQ(r->open_charges_count, 7);
  EXPECT_EQ(r->open_balance_cents, 1 + 10 + 100 + 1000 + 10000 + 2000 + 100000);
  EXPECT_EQ(r->voided_charges_count, 1);  // voided within the period, whatever its due date
  EXPECT_EQ(r->active_students, 3);       // a paused student is not active
}

TEST_F(FinanceReport, PeriodFiguresCountPostedPaymentsWhole) {
  const std::string s = seed_student("Payer");
  const std::string group = seed_group("Algebra");
  seed_enrollment(s, group, "paused");
  seed_enrollment(seed_student("Trial"), group, "trial");
  seed_enrollment(seed_student("Done"), group, "completed");
  seed_payment(s, 5000, 3000, "2025-03-01T00:00:00+00:00");  // unallocated part counts too
  seed_payment(s, 2000, 2000, "2025-03-31T23:59:59+00:00");
  seed_payment(s, 9000, 9000, "2025-03-15T10:00:00+00:00", "reversed");
  seed_payment(s, 400, 400, "2025-04-01T00:00:00+00:00");
  seed_payment(s, 800, 800, "2025-02-28T23:59:59+00:00");

  const auto r = report("2025-03-01", "2025-03-31");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->collected_cents, 7000);
  EXPECT_EQ(r->payments_count, 2);
  EXPECT_EQ(r->active_enrollments, 2);  // paused and trial count, completed not
  EXPECT_EQ(r->date_from, "2025-03-01");

  // Dates in the wrong order are accepted: the period is simply empty.
  const auto reversed = report("2025-03-31", "2025-03-01");
  ASSERT_TRUE(reversed) << reversed.error().message;
  EXPECT_EQ(reversed->collected_cents, 0);
  EXPECT_EQ(reversed->payments_count, 0);
  EXPECT_EQ(reversed->active_enrollments, 2);
  EXPECT_EQ(reversed->date_from, "2025-03-31");

  EXPECT_EQ(failure_of(report("2025-3-01", "x")), refusal("Report start date must use YYYY-MM-DD"));
  EXPECT_EQ(failure_of(report("2025-03-01", "2025-02-30")), refusal("Report end date must use YYYY-MM-DD"));
}

}  // namespace
}  // namespace pos::test
