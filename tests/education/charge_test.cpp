// Charges by hand: creation and its checks, voiding, replays, the charge list
// with its search, status filter, totals and paging, and one student's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charge_test_support.hpp"
#include "education/charge_rows.hpp"
#include "education/payment_store.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationCharges : public test::MoneyTest {
 protected:
  EducationCreateChargeInput input(const std::string& student, std::int64_t amount = 5000,
                                   const std::string& due = "2025-03-31", const std::string& description = "Books",
                                   std::optional<std::string> enrollment = std::nullopt) {
    return EducationCreateChargeInput{student, description, due, amount, std::move(enrollment), key()};
  }
  Result<std::int64_t> void_charge(const std::string& charge, std::int64_t version,
                                   const std::string& reason = "Entered twice",
                                   std::optional<std::string> with_key = std::nullopt) {
    return db_education_void_charge(database(),
                                    EducationVoidChargeInput{charge, reason, version, with_key.value_or(key())},
                                    actor());
  }
  std::vector<std::string> ids(const EducationChargePage& page) {
    std::vector<std::string> out;
    for (const auto& charge : page.charges) out.push_back(charge.id);
    return out;
  }
};

TEST_F(EducationCharges, CreationRefusalsLeaveNothingBehind) {
  const std::string active = seed_student("Active");
  const std::string completed = seed_student("Done", "completed");
  const std::string archived = seed_student("Gone", "archived");
  const std::string other = seed_student("Other");
  const std::string group = seed_group("Maths");
  const std::string others_enrollment = seed_enrollment(other, group);
  struct Case {
    EducationCreateChargeInput in;
    std::string message;
  };
  const Case cases[] = {
      {input(active, 5000, "2025-03-31", "   "), "Charge description is required"},
      {input(active, 5000, "2025-03-31", std::string(501, 'x')), "Charge description is too long"},
      {input(active, 5000, "2025-3-31"), "Due date must use YYYY-MM-DD"},
      {input(active, 5000, "2025-02-30"), "Due date must use YYYY-MM-DD"},
      {input(active, 0), "Charge amount must be positive"},
      {input(active, -100), "Charge amount must be positive"},
      {input(completed), "Student is not available for new charges"},
      {input(archived), "Student is not available for new charges"},
      {input("edu-student-missing"), "Student is not available for new charges"},
      {input(active, 5000, "2025-03-31", "Books", others_enrollment), "Enrollment does not belong to this student"},
      {input(active, 5000, "2025-03-31", "Books", std::string()), "Enrollment does not belong to this student"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(failure_of(db_education_create_charge(database(), c.in, actor())), refusal(c.message));
  }
  EXPECT_EQ(count("education_charges"), 0);
  EXPECT_EQ(count("education_idempotency_operations"), 0);
  EXPECT_EQ(audit_rows("education.charge.created"), 0);
}

TEST_F(EducationCharges, CreatedChargeReadsBackWithGuardianAndReplaysItsCurrentState) {
  const std::string student = seed_student("Yasmine Haddad", "paused");
  const std::string orphan = seed_student("No Guardian");
  seed_guardian("Leila Haddad", {student});
  const std::string group = seed_group("Maths");
  const std::string cancelled = seed_enrollment(student, group, "cancelled");
  const std::string description = "  " + std::string(250, 'e') + std::string(250, 'x') + "  ";
  std::string accented;
  for (int i = 0; i < 500; ++i) accented += "é";

  auto in = input(student, 5000, "2025-04-05", description, cancelled);
  auto made = db_education_create_charge(database(), in, actor());
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->id.rfind("edu-charge-", 0), 0u);
  EXPECT_EQ(made->student_name, "Yasmine Haddad");
  EXPECT_EQ(made->guardian_name, "Leila Haddad");
  EXPECT_EQ(made->description, std::string(250, 'e') + std::string(250, 'x'));
  EXPECT_EQ(made->due_date, "2025-04-05");
  EXPECT_EQ(made->amount_cents, 5000);
  EXPECT_EQ(made->paid_cents, 0);
  EXPECT_EQ(made->balance_cents, 5000);
  EXPECT_EQ(made->status, "open");
  EXPECT_EQ(made->version, 1);
  EXPECT_EQ(column("education_charges", "enrollment_id", made->id), cancelled);
  EXPECT_EQ(column("education_charges", "billing_period_key", made->id), "<null>");
  EXPECT_EQ(column("education_charges", "created_by_name", made->id), user_name_);
  EXPECT_EQ(text("SELECT details || ' ' || new_value || ' ' || severity FROM audit_log WHERE action="
                 "'education.charge.created'"),
            "{\"amount_cents\":5000,\"due_date\":\"2025-04-05\"} {\"charge_id\":\"" + made->id + "\"} info");

  auto plain = db_education_create_charge(database(), input(orphan, 1, "2025-04-05", accented), actor());
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->guardian_name, "");

  // A replay answers the charge as it is now.
  ASSERT_TRUE(pay(student, 1500, {{made->id, 1500}}));
  auto replayed = db_education_create_charge(database(), in, actor());
  ASSERT_TRUE(replayed) << replayed.error().message;
  EXPECT_EQ(replayed->id, made->id);
  EXPECT_EQ(replayed->paid_cents, 1500);
  EXPECT_EQ(replayed->balance_cents, 3500);
  EXPECT_EQ(replayed->status, "partially_paid");
  EXPECT_EQ(count("education_charges"), 2);
  EXPECT_EQ(audit_rows("education.charge.created"), 2);

  auto changed = in;
  changed.amount_cents = 5001;
  EXPECT_EQ(failure_of(db_education_create_charge(database(), changed, actor())),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));

  auto gone = input(orphan, 700);
  auto made_gone = db_education_create_charge(database(), gone, actor());
  ASSERT_TRUE(made_gone);
  exec("DELETE FROM education_charges WHERE id='" + made_gone->id + "'");
  EXPECT_EQ(failure_of(db_education_create_charge(database(), gone, actor())),
            refusal("Stored charge no longer exists"));
  exec("UPDATE education_idempotency_operations SET result_json='{\"charge\":1}' WHERE idempotency_key='" +
       gone.idempotency_key + "'");
  EXPECT_EQ(failure_of(db_education_create_charge(database(), gone, actor())),
            refusal("Stored charge result is invalid"));
}

TEST_F(EducationCharges, VoidNeedsAnOpenUnpaidChargeAtTheExpectedVersion) {
  const std::string student = seed_student("Sami");
  const std::string open = seed_charge(student, 4000, "2025-03-01");
  const std::string part_paid = seed_charge(student, 4000, "2025-03-01", std::nullopt, std::nullopt, "partially_paid", 100);
  const std::string paid = seed_charge(student, 4000, "2025-03-01", std::nullopt, std::nullopt, "paid", 4000);

  EXPECT_EQ(failure_of(void_charge(open, 1, "   ")), refusal("Void reason is required"));
  EXPECT_EQ(failure_of(void_charge(open, 1, std::string(501, 'r'))), refusal("Void reason is too long"));
  EXPECT_EQ(failure_of(void_charge("edu-charge-missing", 1)), refusal("Charge not found"));
  EXPECT_EQ(failure_of(void_charge(part_paid, 1)), refusal("Cannot void a charge with payments applied"));
  EXPECT_EQ(failure_of(void_charge(paid, 1)), refusal("Cannot void a charge with payments applied"));
  EXPECT_EQ(failure_of(void_charge(open, 2)), refusal("EDUCATION_CHARGE_CONFLICT"));
  EXPECT_EQ(status_of(open), "open");
  EXPECT_EQ(column("education_charges", "version", open), "1");

  const std::string reason(500, 'r');
  auto voided = void_charge(open, 1, "  " + reason + "  ", "void-key");
  ASSERT_TRUE(voided) << voided.error().message;
  EXPECT_EQ(*voided, 2);
  EXPECT_EQ(status_of(open), "void");
  EXPECT_EQ(text("SELECT details || ' ' || new_value || ' ' || severity || ' ' || entity_id FROM audit_log WHERE "
                 "action='education.charge.voided'"),
            "{\"reason\":\"" + reason + "\"} {\"charge_id\":\"" + open + "\",\"version\":2} high " + open);

  // The same request replays its version; a new one finds the charge void.
  auto again = void_charge(open, 1, "  " + reason + "  ", "void-key");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, 2);
  EXPECT_EQ(failure_of(void_charge(open, 2)), refusal("Charge is already void"));
  EXPECT_EQ(audit_rows("education.charge.voided"), 1);
  EXPECT_EQ(column("education_charges", "version", open), "2");
}

TEST_F(EducationCharges, ListFiltersSearchesTotalsAndPagesWithoutGapsOrRepeats) {
  const std::string amina = seed_student("Amina Benali");
  const std::string omar = seed_student("Omar 100%");
  // Three share one due date so that the id decides their order.
  std::vector<std::string> expected = {
      seed_charge(amina, 1000, "2025-01-05"),
      seed_charge(omar, 2000, "2025-02-05", std::nullopt, std::nullopt, "partially_paid", 500),
      seed_charge(amina, 3000, "2025-02-05", std::nullopt, std::nullopt, "paid", 3000),
      seed_charge(omar, 4000, "2025-02-05", std::nullopt, std::nullopt, "void"),
      seed_charge(amina, 5000, "2025-03-05"),
  };
  std::sort(expected.begin() + 1, expected.begin() + 4);

  std::vector<std::string> walked;
  std::optional<std::string> due, id;
  int pages = 0;
  do {
    auto page = db_education_list_charges(database(), std::nullopt, std::nullopt, due, id, 2);
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->total_matching, 5);
    EXPECT_EQ(page->total_balance_cents, 1000 + 1500 + 5000);
    for (const auto& charge : page->charges) walked.push_back(charge.id);
    due = page->next_before_due_date;
    id = page->next_before_id;
    EXPECT_EQ(due.has_value(), id.has_value());
    ++pages;
  } while (due && pages < 10);
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(pages, 3);

  struct Case {
    std::optional<std::string> search, status;
    std::int64_t size;
    std::size_t page_rows;
    std::int64_t matching, balance;
  };
  const Case cases[] = {
      {std::nullopt, std::string(" paid "), 100, 1, 1, 7500},  // the status does not narrow the balance
      {std::nullopt, std::string("settled"), 100, 0, 0, 7500},
      {std::string("AMINA"), std::nullopt, 100, 3, 3, 6000},
      {std::string("STU-T2"), std::nullopt, 100, 2, 2, 1500},
      {std::string("%"), std::nullopt, 100, 5, 5, 7500},
      {std::string("0%"), std::nullopt, 100, 2, 2, 1500},
      {std::nullopt, std::nullopt, 0, 1, 5, 7500},
      {std::nullopt, std::nullopt, -3, 1, 5, 7500},
      {std::nullopt, std::nullopt, 500, 5, 5, 7500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search.value_or("-") + "/" + c.status.value_or("-") + "/" + std::to_string(c.size));
    auto page = db_education_list_charges(database(), c.search, c.status, std::nullopt, std::nullopt, c.size);
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->charges.size(), c.page_rows);
    EXPECT_EQ(page->total_matching, c.matching);
    EXPECT_EQ(page->total_balance_cents, c.balance);
  }
  auto one = db_education_list_charges(database(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->charges[0].balance_cents, 1000);
  EXPECT_EQ(one->next_before_due_date, "2025-01-05");
  EXPECT_EQ(one->next_before_id, expected[0]);
}

TEST_F(EducationCharges, StudentListKeepsEveryStatusOrTheAskedOneAndStopsAt200) {
  const std::string student = seed_student("Many");
  const std::string other = seed_student("Other");
  seed_charge(other, 100, "2020-01-01");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<205) "
       "INSERT INTO education_charges(id,student_id,description,due_date,amount_cents,paid_cents,status,"
       "created_by_name,created_at,updated_at) SELECT printf('c-%03d',i),'" + student + "','Fee',"
       "date('2024-01-01','+' || (205-i) || ' days'),1000,CASE WHEN i%5=0 THEN 1000 ELSE 0 END,"
       "CASE WHEN i%5=0 THEN 'paid' WHEN i%7=0 THEN 'void' ELSE 'open' END,'n','t','t' FROM n");
  auto all = db_education_list_student_charges(database(), student, std::nullopt);
  ASSERT_TRUE(all) << all.error().message;
  ASSERT_EQ(all->size(), 200u);
  EXPECT_EQ(all->front().id, "c-205");  // the earliest due date
  EXPECT_EQ(all->back().id, "c-006");
  EXPECT_TRUE(std::any_of(all->begin(), all->end(), [](const auto& c) { return c.status == "void"; }));

  auto paid = db_education_list_student_charges(database(), student, std::string(" paid "));
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->size(), 41u);
  for (const auto& charge : *paid) EXPECT_EQ(charge.balance_cents, 0);
}

}  // namespace
}  // namespace pos::education
