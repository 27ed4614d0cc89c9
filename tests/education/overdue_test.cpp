// The overdue-accounts list: oldest debt first, a forward cursor, totals
// over every page, and the age of each account's oldest overdue charge.
#include "education/overdue_accounts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

class OverdueAccounts : public FeeOfficeTest {
 protected:
  Result<education::EducationAccountPage> page(std::int64_t limit, std::optional<std::string> search = std::nullopt,
                                               std::optional<std::string> after_date = std::nullopt,
                                               std::optional<std::string> after_id = std::nullopt) {
    // Today is 2025-03-31 in UTC, already 2025-04-01 further east.
    set_local_zone("XYZ-5");
    return education::db_education_list_overdue_accounts(database(), search, after_date, after_id, limit,
                                                         utc(2025, 3, 31, 22, 0));
  }
  static std::vector<std::string> ids(const education::EducationAccountPage& p) {
    std::vector<std::string> out;
    for (const auto& a : p.accounts) out.push_back(a.student_id);
    return out;
  }
};

TEST_F(OverdueAccounts, PagesOldestDebtFirstWithTotalsOverAllPages) {
  const std::string ana = seed_student("Ana");
  const std::string ben = seed_student("Ben");
  const std::string cleo = seed_student("Cleo");
  const std::string fay = seed_student("Fay");
  const std::string dan = seed_student("Dan");
  seed_guardian(ben, "Mum", "0611");
  seed_charge(ana, "2025-03-01", 1000);             // 30 days
  seed_charge(ana, "2025-04-10", 5000);             // not yet due
  seed_charge(ben, "2025-02-28", 3000, 1000);       // 31 days, partly paid
  seed_charge(ben, "2025-03-15", 400);
  seed_charge(cleo, "2025-01-29", 700);             // 61 days
  seed_charge(fay, "2025-01-29", 300);
  seed_charge(dan, "2025-03-31", 900);              // due today: not overdue
  seed_charge(dan, "2025-01-01", 900, 900);         // paid
  seed_charge(dan, "2025-01-01", 900, 0, "void");

  std::vector<std::string> oldest{cleo, fay};  // same oldest date: by id
  std::sort(oldest.begin(), oldest.end());

  const auto first = page(2);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->total_matching, 4);
  EXPECT_EQ(first->total_balance_cents, 1000 + 2400 + 700 + 300);
  EXPECT_EQ(ids(*first), oldest);
  EXPECT_EQ(first->next_before_due_date, "2025-01-29");
  EXPECT_EQ(first->next_before_id, oldest[1]);
  EXPECT_EQ(first->accounts[0].aging_bucket, "61_plus");

  const auto second = page(2, std::nullopt, first->next_before_due_date, first->next_before_id);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(ids(*second), (std::vector<std::string>{ben, ana}));
  EXPECT_FALSE(second->next_before_due_date);  // exactly the limit left: last page
  EXPECT_FALSE(second->next_before_id);
  EXPECT_EQ(second->total_matching, 4);
  const auto& b = second->accounts[0];
  EXPECT_EQ(b.student_name, "Ben");
  EXPECT_EQ(b.guardian_name, "Mum");
  EXPECT_EQ(b.guardian_phone, "0611");
  EXPECT_EQ(b.open_charges, 2);
  EXPECT_EQ(b.balance_cents, 2400);
  EXPECT_EQ(b.oldest_due_date, "2025-02-28");
  EXPECT_EQ(b.aging_bucket, "31_60");
  const auto& a = second->accounts[1];
  EXPECT_EQ(a.open_charges, 1);  // the charge not yet due is left out
  EXPECT_EQ(a.balance_cents, 1000);
  EXPECT_EQ(a.aging_bucket, "0_30");
  EXPECT_EQ(a.guardian_name, "");

  // The cursor continues after the right one of two equal dates.
  const auto after_first_tie = page(1, std::nullopt, std::string("2025-01-29"), oldest[0]);
  ASSERT_TRUE(after_first_tie);
  EXPECT_EQ(ids(*after_first_tie), (std::vector<std::string>{oldest[1]}));
  EXPECT_EQ(after_first_tie->next_before_id, oldest[1]);
}

TEST_F(OverdueAccounts, SearchAndLimitBounds) {
  for (int i = 0; i < 102; ++i) seed_charge(seed_student("Student " + std::to_string(i)), "2025-01-01", 10);
  const std::string ben = seed_student("Ben_Ali");
  seed_charge(ben, "2025-02-01", 50);

  const auto none = page(0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->accounts.size(), 1u);  // a limit below 1 gives pages of one
  const auto many = page(250);
  ASSERT_TRUE(many);
  EXPECT_EQ(many->accounts.size(), 100u);  // and above 100 pages of 100
  EXPECT_TRUE(many->next_before_id);

  const auto named = page(10, std::string("  ben_ "));  // trimmed; "_" stays a wildcard
  ASSERT_TRUE(named);
  EXPECT_EQ(ids(*named), (std::vector<std::string>{ben}));
  EXPECT_EQ(named->total_balance_cents, 50);
  const auto by_number = page(10, text("SELECT student_number FROM education_students WHERE id='" + ben + "'"));
  ASSERT_TRUE(by_number);
  EXPECT_EQ(ids(*by_number), (std::vector<std::string>{ben}));
  const auto nobody = page(10, std::string("zzz"));
  ASSERT_TRUE(nobody);
  EXPECT_EQ(nobody->total_matching, 0);
  EXPECT_EQ(nobody->total_balance_cents, 0);
  EXPECT_EQ(json::to_text(*nobody),
            "{\"accounts\":[],\"total_matching\":0,\"total_balance_cents\":0,\"next_before_due_date\":null,"
            "\"next_before_id\":null}");
}

}  // namespace
}  // namespace pos::test
