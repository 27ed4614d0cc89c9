// The import's row check and preview: findings in check order, matches
// against the database, and the rows before in the same file counted as
// what they will create.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "education/student_import_check.hpp"
#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

using education::EducationImportCommitRow;
using education::EducationImportPreviewRow;

// "S" new student, "G" new guardian, "E" enrolment, "O" opening balance.
std::string plan_of(const EducationImportPreviewRow& row) {
  return std::string(row.will_create_student ? "S" : "-") + (row.will_create_guardian ? "G" : "-") +
         (row.will_enroll ? "E" : "-") + (row.will_create_opening_balance ? "O" : "-");
}

struct Expected {
  std::string status;
  std::string plan;
  std::vector<std::string> messages;
};

class ImportPreview : public FeeOfficeTest {
 protected:
  std::vector<EducationImportPreviewRow> check(const std::vector<EducationImportCommitRow>& rows) {
    auto g = guard();
    auto checked = education::check_import_rows(*g, rows);
    EXPECT_TRUE(checked) << checked.error().message;
    return checked.value_or(std::vector<EducationImportPreviewRow>{});
  }
  education::EducationImportPreview preview(const std::string& csv) {
    auto previewed = education::db_education_preview_import(database(), csv);
    EXPECT_TRUE(previewed) << previewed.error().message;
    return previewed.value_or(education::EducationImportPreview{});
  }
  static void expect_rows(const std::vector<EducationImportPreviewRow>& rows, const std::vector<Expected>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].status, expected[i].status) << "row " << i;
      EXPECT_EQ(plan_of(rows[i]), expected[i].plan) << "row " << i;
      EXPECT_EQ(rows[i].messages, expected[i].messages) << "row " << i;
    }
  }
  std::string student_with_phone(const std::string& name, const std::string& phone,
                                 const std::string& status = "active") {
    const std::string id = seed_student(name, status);
    exec("UPDATE education_students SET phone='" + phone + "' WHERE id='" + id + "'");
    return id;
  }
};

EducationImportCommitRow row(std::string name, std::string level = "T", std::string phone = "") {
  EducationImportCommitRow r;
  r.row_number = 2;
  r.student_full_name = std::move(name);
  r.education_level = std::move(level);
  r.phone = std::move(phone);
  return r;
}

TEST_F(ImportPreview, StudentFieldsDuplicatesAndMatchesInCheckOrder) {
  const std::string omar = student_with_phone("Omar Said", "0611");
  student_with_phone("Twin", "0601");
  student_with_phone("Twin", "0602");
  student_with_phone("Ghost", "", "archived");

  std::vector<EducationImportCommitRow> rows;
  auto blank = row(" ", "", std::string(41, '7'));
  blank.notes = std::string(2001, 'n');
  rows.push_back(blank);
  rows.push_back(row(std::string(161, 'a')));
  std::string accented;
  for (int i = 0; i < 160; ++i) accented += "\xC3\xA9";  // 160 characters, 320 bytes: passes
  rows.push_back(row(accented));
  auto negative = row("Negative");
  negative.opening_balance_cents = -5;
  rows.push_back(negative);
  rows.push_back(row("Ana Lopez", "T", "0600"));
  rows.push_back(row(" ANA lopez ", "T", "0600"));  // same key in another letter case
  rows.push_back(row("Ana Lopez", "T", "0700"));
  rows.push_back(row("omar said"));  // no phone: any Omar Said is the same person
  rows.push_back(row("Twin"));
  rows.push_back(row("Ghost"));  // archived students are never matched
  auto half_guardian = row("Omar Said", "T", "0611");
  half_guardian.guardian_name = "Mina";
  rows.push_back(half_guardian);
  auto relationship_only = row("Paul");
  relationship_only.guardian_relationship = "Father";
  rows.push_back(relationship_only);
  auto long_guardian = row("Rita");
  long_guardian.guardian_name = std::string(161, 'g');
  long_guardian.guardian_phone = "0600";
  long_guardian.guardian_relationship = std::string(61, 'r');
  rows.push_back(long_guardian);
  auto long_relationship = row("Sara");
  long_relationship.guardian_name = "Mina";
  long_relationship.guardian_phone = "0600";
  long_relationship.guardian_relationship = std::string(61, 'r');
  rows.push_back(long_relationship);
  rows.push_back(negative);  // a row in error still makes its copy a duplicate

  const auto checked = check(rows);
  const std::string duplicate = "Duplicate student row in this import file (same name and phone)";
  const std::string reuse = "Existing student matched; will reuse instead of creating a duplicate";
  expect_rows(checked, {
                           {"error",
                            "----",
                            {refusal("Student name is required"), refusal("Education level is required"),
                             refusal("Phone is too long"), refusal("Notes is too long")}},
                           {"error", "----", {refusal("Student name is too long")}},
                           {"ok", "S---", {}},
                           {"error", "----", {"Opening balance cannot be negative"}},
                           {"ok", "S---", {}},
                           {"error", "----", {duplicate}},
                           {"ok", "S---", {}},
                           {"warning", "----", {reuse}},
                           {"error", "----", {"Multiple existing students match this name/phone"}},
                           {"ok", "S---", {}},
                           {"error", "----", {reuse, "Guardian requires both name and phone"}},
                           {"error", "----", {"Guardian requires both name and phone"}},
                           {"error", "----", {"Guardian name or phone is too long"}},
                           {"error", "----", {"Guardian relationship is too long"}},
                           {"error", "----", {"Opening balance cannot be negative", duplicate}},
                       });
  EXPECT_EQ(checked[7].matched_student_id, omar);
  EXPECT_EQ(checked[10].matched_student_id, omar);  // an error row keeps its match, shows no plan
  EXPECT_FALSE(checked[8].matched_student_id);
  EXPECT_EQ(checked[5].student_full_name, "ANA lopez");  // trimmed, case as written
  EXPECT_EQ(checked[0].phone, std::string(41, '7'));  // the value even where its check failed
}

TEST_F(ImportPreview, GroupsCountTheFilesOwnEnrolmentsTowardCapacity) {
  const std::string algebra = seed_group("Algebra", 2);
  seed_enrollment(seed_student("Seated"), algebra);
  const std::string big = seed_group("Big", 10);
  const std::string omar = student_with_phone("Omar Said", "0611");
  seed_enrollment(omar, big);
  const std::string zoe = student_with_phone("Zoe", "0655");
  const std::string physics_lab = seed_group("Lab", 5);
  const std::string chemistry_lab = seed_group("Lab", 5);
  exec("UPDATE education_groups SET subject='Chemistry' WHERE id='" + chemistry_lab + "'");
  seed_group("Closed", 5, "2025-01-06", "2025-06-27", "monthly", 20000, "suspended");
  const std::string full = seed_group("Full", 1);
  seed_enrollment(seed_student("Sitting"), full, "paused");  // paused still holds a seat

  const auto previewed = preview(
      "student_full_name,education_level,phone,group_name,subject\n"
      "P1,T,,algebra,\n"
      "P2,T,,Algebra,\n"  // the seat P1 takes is counted: the group is full
      "Omar Said,T,0611,Big,\n"
      "Zoe,T,0655,Big,\n"
      "Zoe,T,,BIG,\n"  // the same student again, by name alone: enrolled by the row above
      "P3,T,,Lab,\n"
      "P4,T,,Lab,chemistry\n"
      "P5,T,,Closed,\n"
      "P6,T,,,Physics\n"
      "P7,T,,Full,\n");
  const std::string reuse = "Existing student matched; will reuse instead of creating a duplicate";
  const std::string at_capacity = "Matched group is at capacity; enrollment skipped";
  expect_rows(previewed.rows, {
                                  {"ok", "S-E-", {}},
                                  {"warning", "S---", {at_capacity}},
                                  {"warning", "----", {reuse, "Student is already enrolled in this group"}},
                                  {"warning", "--E-", {reuse}},
                                  {"warning", "----", {reuse, "Student is already enrolled in this group"}},
                                  {"warning", "S---", {"Multiple groups match this name; enrollment skipped"}},
                                  {"ok", "S-E-", {}},
                                  {"warning",
                                   "S---",
                                   {"Group name does not match an existing group; enrollment skipped"}},
                                  {"warning", "S---", {"Subject provided without group_name; enrollment skipped"}},
                                  {"warning", "S---", {at_capacity}},
                              });
  EXPECT_EQ(previewed.rows[0].matched_group_id, algebra);
  EXPECT_FALSE(previewed.rows[1].matched_group_id);
  EXPECT_EQ(previewed.rows[3].matched_student_id, zoe);
  EXPECT_EQ(previewed.rows[3].matched_group_id, big);
  EXPECT_EQ(previewed.rows[6].matched_group_id, chemistry_lab);
  EXPECT_EQ(previewed.rows[9].row_number, 11);
  EXPECT_EQ(previewed.ok_count, 2);
  EXPECT_EQ(previewed.warning_count, 8);
  EXPECT_EQ(previewed.error_count, 0);
  EXPECT_EQ(previewed.will_create_students, 7);
  EXPECT_EQ(previewed.will_enroll, 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_students"), 4);  // nothing written
}

TEST_F(ImportPreview, GuardiansAndOpeningBalancesAreMadeOncePerStudent) {
  const std::string omar = student_with_phone("Omar Said", "0611");
  seed_guardian(omar, "Existing Mother");
  const std::string zoe = student_with_phone("Zoe", "0655");
  const std::string opening = seed_charge(omar, "2025-01-01", 5000);
  exec("UPDATE education_charges SET billing_period_key='opening:" + omar + "' WHERE id='" + opening + "'");
  const std::string voided = seed_charge(zoe, "2025-01-01", 5000, 0, "void");
  exec("UPDATE education_charges SET billing_period_key='opening:" + zoe + "' WHERE id='" + voided + "'");

  const auto previewed = preview(
      "student_full_name,education_level,phone,guardian_name,guardian_phone,guardian_relationship,"
      "opening_balance_cents\n"
      "New One,T,,Mina,0700,,1500\n"
      "New Two,T,,,,,0\n"
      "Omar Said,T,0611,Mina,0700,Aunt,1500\n"
      "Zoe,T,0655,Mina,0700,,1500\n"  // her void opening balance frees the key
      "Zoe,T,,Other,0800,,900\n");
  const std::string reuse = "Existing student matched; will reuse instead of creating a duplicate";
  const std::string has_guardian = "Existing student already has a primary guardian; guardian columns ignored";
  const std::string has_opening = "Opening balance already exists for this student; charge skipped";
  expect_rows(previewed.rows, {
                                  {"ok", "SG-O", {}},
                                  {"ok", "S---", {}},
                                  {"warning", "----", {reuse, has_guardian, has_opening}},
                                  {"warning", "-G-O", {reuse}},
                                  {"warning", "----", {reuse, has_guardian, has_opening}},
                              });
  EXPECT_EQ(previewed.will_create_guardians, 2);
  EXPECT_EQ(previewed.will_create_opening_balances, 2);
}

TEST_F(ImportPreview, FileFaultsAndLimitsFailTheWholePreview) {
  EXPECT_EQ(failure_of(education::db_education_preview_import(database(), "student_full_name,education_level\n\n")),
            refusal("CSV has no data rows"));
  std::vector<EducationImportCommitRow> rows(501, row("Same"));
  auto g = guard();
  EXPECT_EQ(failure_of(education::check_import_rows(*g, rows)), refusal("Import is limited to 500 rows"));
}

}  // namespace
}  // namespace pos::test
