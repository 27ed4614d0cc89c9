// The account statement of a student or family, and the family's open
// charges.
#include "education/statement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

class Statement : public FeeOfficeTest {
 protected:
  Result<education::EducationFamilyStatement> statement(const std::string& student, bool family) {
    return education::db_education_get_account_statement(database(), student, family, utc(2025, 3, 4, 23, 59));
  }
  // 401 charges of 1000 cents, due one a day from 2024-01-02: every tenth
  // void, the fifth of each ten partly paid (400), four of ten paid, the
  // rest open; every fourth belongs to `every_fourth`, the others to `most`.
  void seed_401_charges(const std::string& most, const std::string& every_fourth) {
    exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<401) "
        "INSERT INTO education_charges(id,student_id,description,due_date,amount_cents,paid_cents,status,"
        "created_by_name,created_at,updated_at) "
        "SELECT printf('c-%04d',i), CASE WHEN i%4=0 THEN '" + every_fourth + "' ELSE '" + most + "' END,"
        "'Fee',date('2024-01-01','+'||i||' day'),1000,"
        "CASE WHEN i%10=5 THEN 400 WHEN i%10 IN (4,6,7,8,9) THEN 1000 ELSE 0 END,"
        "CASE WHEN i%10=0 THEN 'void' WHEN i%10=5 THEN 'partially_paid' WHEN i%10 IN (4,6,7,8,9) THEN 'paid' "
        "ELSE 'open' END,'x','t','t' FROM n");
  }
};

TEST_F(Statement, FamilyStatementListsTheLatest400AndTotalsEveryRow) {
  const std::string alice = seed_student("alice");
  const std::string ben = seed_student("Ben");
  const std::string cleo = seed_student("Cleo", "archived");
  const std::string stranger = seed_student("Stranger");
  const std::string mother = seed_guardian(alice, "Mother", "0611");
  link_guardian(ben, mother);  // any link makes Ben family
  link_guardian(cleo, mother, true);
  seed_401_charges(alice, ben);
  seed_charge(cleo, "2025-01-01", 99999);
  seed_charge(stranger, "2025-01-01", 777);
  const std::string posted = seed_payment(alice, 5000, 3000, "2025-02-01T10:00:00+00:00");
  const std::string reversed = seed_payment(alice, 7000, 7000, "2025-02-02T10:00:00+00:00", "reversed");
  const std::string bens = seed_payment(ben, 2000, 2000, "2025-02-03T10:00:00+00:00");

  const auto family = statement(alice, true);
  ASSERT_TRUE(family) << family.error().message;
  EXPECT_EQ(family->as_of_date, "2025-03-04");
  EXPECT_TRUE(family->include_family);
  EXPECT_EQ(family->primary_student_id, alice);
  EXPECT_EQ(family->guardian_name, "Mother");
  EXPECT_EQ(family->guardian_phone, "0611");
  // The archived sibling is left out; names sort with ASCII case folded.
  ASSERT_EQ(family->students.size(), 2u);
  EXPECT_EQ(family->students[0].student_id, alice);
  EXPECT_EQ(family->students[1].student_name, "Ben");
  EXPECT_EQ(family->students[0].open_balance_cents + family->students[1].open_balance_cents, 145000);

  // The list stops at the 400 latest due dates: the oldest (open) charge is
  // not listed, yet the totals count it.
  ASSERT_EQ(family->charges.size(), 400u);
  EXPECT_EQ(family->charges.front().charge_id, "c-0401");
  EXPECT_EQ(family->charges.back().charge_id, "c-0002");
  EXPECT_EQ(family->billed_cents, 361000);       // 401 charges less 40 void
  EXPECT_EQ(family->open_balance_cents, 145000);  // 121 open x 1000 + 40 partly paid x 600
  // Allocated parts of posted payments only; a reversed payment is listed.
  EXPECT_EQ(family->collected_cents, 5000);
  ASSERT_EQ(family->payments.size(), 3u);
  EXPECT_EQ(family->payments[0].payment_id, bens);
  EXPECT_EQ(family->payments[1].payment_id, reversed);
  EXPECT_EQ(family->payments[1].status, "reversed");
  EXPECT_EQ(family->payments[2].payment_id, posted);

  const auto alone = statement(alice, false);
  ASSERT_TRUE(alone) << alone.error().message;
  ASSERT_EQ(alone->students.size(), 1u);
  EXPECT_EQ(alone->charges.size(), 301u);
  EXPECT_EQ(alone->collected_cents, 3000);
  EXPECT_EQ(alone->guardian_name, "Mother");

  // An archived student asking for the family statement is covered too.
  const auto archived = statement(cleo, true);
  ASSERT_TRUE(archived) << archived.error().message;
  ASSERT_EQ(archived->students.size(), 3u);
  EXPECT_EQ(archived->students[2].student_id, cleo);
  EXPECT_EQ(archived->primary_student_id, cleo);
  EXPECT_EQ(archived->open_balance_cents, 145000 + 99999);

  // No primary guardian: the one student, empty guardian texts.
  const auto lone = statement(stranger, true);
  ASSERT_TRUE(lone) << lone.error().message;
  ASSERT_EQ(lone->students.size(), 1u);
  EXPECT_EQ(lone->guardian_name, "");
  EXPECT_EQ(lone->billed_cents, 777);
  EXPECT_EQ(json::to_text(lone->payments), "[]");

  EXPECT_EQ(failure_of(statement("edu-student-unknown", true)), refusal("Student not found"));
}

TEST_F(Statement, FamilyOpenChargesGoStudentByStudentOpenBeforePartlyPaid) {
  const std::string first = seed_student("First");
  const std::string second = seed_student("Second", "archived");
  const std::string mother = seed_guardian(first, "Mother", "0611");
  link_guardian(second, mother);
  const std::string lone = seed_student("Lone");
  const std::string first_partial = seed_charge(first, "2025-01-01", 3000, 1000);
  const std::string first_open_late = seed_charge(first, "2025-03-01", 2000);
  const std::string first_open_early = seed_charge(first, "2025-02-01", 2000);
  seed_charge(first, "2025-01-15", 500, 500);
  seed_charge(first, "2025-01-16", 500, 0, "void");
  const std::string second_open = seed_charge(second, "2024-12-01", 700);
  const std::string lone_open = seed_charge(lone, "2025-01-01", 900);

  const auto family = education::db_education_list_family_open_charges(database(), first);
  ASSERT_TRUE(family) << family.error().message;
  EXPECT_EQ(family->guardian_id, mother);
  EXPECT_EQ(family->guardian_name, "Mother");
  std::vector<std::string> ids{first, second};
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(family->students.size(), 2u);
  EXPECT_EQ(family->students[0].id, ids[0]);  // by id, archived included
  EXPECT_EQ(family->students[1].id, ids[1]);
  const std::vector<std::string> first_charges{first_open_early, first_open_late, first_partial};
  std::vector<std::string> expected;
  for (const std::string& id : ids) {
    if (id == first) expected.insert(expected.end(), first_charges.begin(), first_charges.end());
    if (id == second) expected.push_back(second_open);
  }
  std::vector<std::string> listed;
  for (const auto& charge : family->charges) listed.push_back(charge.id);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(family->total_balance_cents, 2000 + 2000 + 2000 + 700);

  const auto alone = education::db_education_list_family_open_charges(database(), lone);
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_FALSE(alone->guardian_id);
  EXPECT_EQ(json::to_text(*alone).substr(0, 50), "{\"guardian_id\":null,\"guardian_name\":\"\",\"guardian_p");
  ASSERT_EQ(alone->charges.size(), 1u);
  EXPECT_EQ(alone->charges[0].id, lone_open);
  EXPECT_EQ(failure_of(education::db_education_list_family_open_charges(database(), "nobody")),
            refusal("Student not found"));
}

}  // namespace
}  // namespace pos::test
