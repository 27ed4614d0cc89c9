// The import commit: all or nothing, rows carried out in order under one
// key, one batch row and one audit row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "education/student_import_commit.hpp"
#include "education/student_import_parse.hpp"
#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

using education::EducationImportCommitInput;

class ImportCommit : public FeeOfficeTest {
 protected:
  EducationImportCommitInput input(const std::string& csv, const std::string& key = "import-1") {
    auto rows = education::parse_import_csv(csv);
    EXPECT_TRUE(rows) << rows.error().message;
    return EducationImportCommitInput{rows.value_or(std::vector<education::EducationImportCommitRow>{}), key};
  }
  Result<education::EducationImportCommitResult> commit(const EducationImportCommitInput& in) {
    return education::db_education_commit_import(database(), in, actor());
  }
  std::int64_t written_rows() {
    return scalar_int(
        "SELECT (SELECT COUNT(*) FROM education_students)+(SELECT COUNT(*) FROM education_guardians)+"
        "(SELECT COUNT(*) FROM education_student_guardians)+(SELECT COUNT(*) FROM education_enrollments)+"
        "(SELECT COUNT(*) FROM education_charges)+(SELECT COUNT(*) FROM education_import_batches)+"
        "(SELECT COUNT(*) FROM education_idempotency_operations)+"
        "(SELECT COUNT(*) FROM audit_log WHERE action LIKE 'education.%')");
  }
};

constexpr const char* kHeader =
    "student_full_name,education_level,phone,notes,guardian_name,guardian_phone,guardian_relationship,group_name,"
    "opening_balance_cents\n";

TEST_F(ImportCommit, CarriesOutTheRowsInOrderWithOneBatchKeyAndAuditRow) {
  // 09:15 UTC on 2025-03-04 is still the 3rd on a clock ten hours behind:
  // the commit's "today" is the local one.
  set_local_zone("XYZ+10");
  const std::string future = seed_group("Future", 10, "2025-04-10", "2025-09-30", "monthly");
  const std::string short_group = seed_group("Short", 10, "2025-01-06", "2025-03-20", "monthly");
  const std::string per_session = seed_group("Sessions", 10, "2025-01-06", "2025-06-27", "per_session", 3000);
  const std::string omar = seed_student("Omar Said");

  const auto in = input(std::string(kHeader) +
                        "Ana Lopez,Terminale,0611,likes maths,Mina Lopez,0700,,Future,150000\n"
                        "Ben Amar,1ere,,,,,,Short,0\n"
                        "Omar Said,T,,,Hind,0800,Aunt,Sessions,2500\n"
                        "Carl,2nde,,,,,,Nowhere,\n");
  const auto result = commit(in);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->students_created, 3);
  EXPECT_EQ(result->students_reused, 1);
  EXPECT_EQ(result->guardians_created, 2);
  EXPECT_EQ(result->enrollments_created, 3);
  EXPECT_EQ(result->opening_balances_created, 2);
  EXPECT_EQ(result->rows_skipped, 0);
  ASSERT_EQ(result->created_student_ids.size(), 3u);
  ASSERT_EQ(result->created_enrollment_ids.size(), 3u);
  ASSERT_EQ(result->created_charge_ids.size(), 2u);
  const std::string ana = result->created_student_ids[0];
  const std::string ben = result->created_student_ids[1];
  const std::string carl = result->created_student_ids[2];

  // Consecutive numbers after the existing student (rowid 1).
  EXPECT_EQ(column("education_students", "student_number", ana), "STU-000002");
  EXPECT_EQ(column("education_students", "student_number", ben), "STU-000003");
  EXPECT_EQ(column("education_students", "student_number", carl), "STU-000004");
  EXPECT_EQ(column("education_students", "notes", ana), "likes maths");
  EXPECT_EQ(column("education_students", "created_by_name", ana), user_name_);

  // Guardians: new records, linked as primary; an empty relationship reads "Guardian".
  EXPECT_EQ(text("SELECT g.full_name||'/'||g.relationship||'/'||sg.is_primary||sg.receives_financial_notices "
                 "FROM education_guardians g JOIN education_student_guardians sg ON sg.guardian_id=g.id "
                 "WHERE sg.student_id='" + ana + "'"),
            "Mina Lopez/Guardian/11");
  EXPECT_EQ(text("SELECT g.relationship FROM education_guardians g JOIN education_student_guardians sg "
                 "ON sg.guardian_id=g.id WHERE sg.student_id='" + omar + "' AND sg.is_primary=1"),
            "Aunt");

  // Enrolments: the later of today (local) and the group's start; the
  // group's terms; a next month only for a monthly group that lasts.
  const auto& enrolments = result->created_enrollment_ids;
  EXPECT_EQ(text("SELECT start_date||' '||COALESCE(next_charge_date,'-')||' '||billing_mode||' '||agreed_fee_cents"
                 " FROM education_enrollments WHERE id='" + enrolments[0] + "'"),
            "2025-04-10 2025-05-10 monthly 20000");
  EXPECT_EQ(text("SELECT start_date||' '||COALESCE(next_charge_date,'-') FROM education_enrollments WHERE id='" +
                 enrolments[1] + "'"),
            "2025-03-03 -");
  EXPECT_EQ(text("SELECT group_id||' '||COALESCE(next_charge_date,'-')||' '||agreed_fee_cents||' '||status"
                 " FROM education_enrollments WHERE id='" + enrolments[2] + "'"),
            per_session + " - 3000 active");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_charges WHERE enrollment_id IS NOT NULL"), 0);

  // Opening balances, due today (local), keyed per student.
  EXPECT_EQ(text("SELECT student_id||' '||description||' '||due_date||' '||amount_cents||' '||status||' '||"
                 "billing_period_key FROM education_charges WHERE id='" + result->created_charge_ids[0] + "'"),
            ana + " Opening balance 2025-03-03 150000 open opening:" + ana);
  EXPECT_EQ(column("education_charges", "student_id", result->created_charge_ids[1]), omar);

  // One batch, one key, one audit row, all holding the same result text.
  const std::string stored = text("SELECT result_json FROM education_import_batches");
  EXPECT_EQ(stored, education::write_education_result(*result));
  EXPECT_EQ(text("SELECT id||' '||idempotency_key||' '||row_count||' '||students_created||guardians_created||"
                 "enrollments_created||opening_balances_created||' '||status FROM education_import_batches"),
            result->batch_id + " import-1 4 3232 committed");
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations WHERE operation_kind='students.import'"),
            stored);
  EXPECT_EQ(audit_rows("education.import.committed"), 1);
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.import.committed'"),
            "{\"batch_id\":\"" + result->batch_id +
                "\",\"enrollments_created\":3,\"guardians_created\":2,\"opening_balances_created\":2,\"rows\":4,"
                "\"students_created\":3,\"students_reused\":1}");
  EXPECT_EQ(text("SELECT entity_type||' '||entity_id FROM audit_log WHERE action='education.import.committed'"),
            "education_import_batch " + result->batch_id);

  // The same key and rows replay the first answer, even after changes.
  const std::int64_t before = written_rows();
  exec("DELETE FROM education_enrollments WHERE group_id='" + short_group + "'");
  const auto replay = commit(in);
  ASSERT_TRUE(replay) << replay.error().message;
  EXPECT_EQ(*replay, *result);
  EXPECT_EQ(written_rows(), before - 1);
  auto other_rows = in;
  other_rows.rows.pop_back();
  EXPECT_EQ(failure_of(commit(other_rows)), refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
}

TEST_F(ImportCommit, OneRowInErrorOrALateFailureWritesNothing) {
  seed_group("Algebra");
  const std::int64_t empty = written_rows();
  const auto faulty = input(std::string(kHeader) +
                            "Ana,T,,,,,,Algebra,100\n"
                            "Ben,T,,,Mina,,,,\n");  // a guardian without phone
  EXPECT_EQ(failure_of(commit(faulty)), refusal("Import contains validation errors. Preview and fix the CSV first."));
  EXPECT_EQ(written_rows(), empty);

  // The batch row comes last of the import's own rows: its failure takes the
  // students, guardians, enrolments and charges back with it.
  break_inserts_into("education_import_batches");
  const auto clean = input(std::string(kHeader) + "Ana,T,,,Mina,0700,,Algebra,100\n", "import-2");
  EXPECT_EQ(failure_of(commit(clean)), "forced failure");
  EXPECT_EQ(written_rows(), empty);

  EXPECT_EQ(failure_of(commit(EducationImportCommitInput{{}, "k"})), refusal("Import requires at least one row"));
  EducationImportCommitInput too_many{std::vector<education::EducationImportCommitRow>(501), "k"};
  EXPECT_EQ(failure_of(commit(too_many)), refusal("Import is limited to 500 rows"));
  EXPECT_EQ(failure_of(commit(EducationImportCommitInput{clean.rows, "  "})),
            refusal("Idempotency key is required"));
}

TEST_F(ImportCommit, RowsOfOneFileNeverTripOverEachOther) {
  // Without counting its own rows the file would enrol Zoe twice (breaking
  // the one-open-enrolment rule), give her two primary guardians and fill
  // the one-seat group twice.
  const std::string zoe = seed_student("Zoe");
  exec("UPDATE education_students SET phone='0655' WHERE id='" + zoe + "'");
  const std::string one_seat = seed_group("One Seat", 1);
  const std::string big = seed_group("Big", 10);
  const auto result = commit(input(std::string(kHeader) +
                                   "Zoe,T,0655,,Mina,0700,,Big,1000\n"
                                   "Zoe,T,,,Hind,0800,,Big,2000\n"
                                   "Ana,T,,,,,,One Seat,\n"
                                   "Ben,T,,,,,,One Seat,\n"));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->students_reused, 2);
  EXPECT_EQ(result->enrollments_created, 2);
  EXPECT_EQ(result->guardians_created, 1);
  EXPECT_EQ(result->opening_balances_created, 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_enrollments WHERE group_id='" + one_seat + "'"), 1);
  EXPECT_EQ(scalar_int("SELECT amount_cents FROM education_charges WHERE student_id='" + zoe + "'"), 1000);
  EXPECT_EQ(text("SELECT g.full_name FROM education_guardians g JOIN education_student_guardians sg "
                 "ON sg.guardian_id=g.id WHERE sg.student_id='" + zoe + "'"),
            "Mina");
}

}  // namespace
}  // namespace pos::test
