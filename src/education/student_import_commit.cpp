#include "education/student_import_commit.hpp"

#include <algorithm>
#include <ctime>
#include <string>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/enrollment_billing.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "education/student_import_check.hpp"
#include "education/student_import_parse.hpp"
#include "education/student_store.hpp"
#include "json/value.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kNextStudentNumber = "SELECT COALESCE(MAX(rowid),0)+1 FROM education_students";
constexpr std::string_view kInsertStudent =
    "INSERT INTO education_students(id,student_number,full_name,birth_date,institution,education_level,stream,"
    "phone,notes,created_by_user_id,created_by_name,created_at,updated_at) "
    "VALUES (?1,?2,?3,'','',?4,'',?5,?6,?7,?8,?9,?9)";
constexpr std::string_view kInsertGuardian =
    "INSERT INTO education_guardians(id,full_name,relationship,phone,whatsapp_phone,email,created_at,updated_at) "
    "VALUES (?1,?2,?3,?4,'','',?5,?5)";
constexpr std::string_view kLinkPrimaryGuardian =
    "INSERT INTO education_student_guardians(student_id,guardian_id,is_primary,receives_financial_notices,"
    "created_at) VALUES (?1,?2,1,1,?3)";
constexpr std::string_view kGroupTerms =
    "SELECT billing_mode,fee_amount_cents,start_date,end_date FROM education_groups WHERE id=?1";
constexpr std::string_view kInsertEnrollment =
    "INSERT INTO education_enrollments(id,student_id,group_id,start_date,billing_mode,agreed_fee_cents,"
    "discount_cents,next_charge_date,created_by_user_id,created_by_name,created_at,updated_at) "
    "VALUES (?1,?2,?3,?4,?5,?6,0,?7,?8,?9,?10,?10)";
constexpr std::string_view kInsertOpeningBalance =
    "INSERT OR IGNORE INTO education_charges(id,student_id,enrollment_id,description,due_date,amount_cents,"
    "billing_period_key,created_by_user_id,created_by_name,created_at,updated_at) "
    "VALUES (?1,?2,NULL,'Opening balance',?3,?4,?5,?6,?7,?8,?8)";
constexpr std::string_view kInsertBatch =
    "INSERT INTO education_import_batches(id,idempotency_key,created_by_user_id,created_by_name,created_at,"
    "row_count,students_created,guardians_created,enrollments_created,opening_balances_created,status,"
    "result_json) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,'committed',?11)";

struct GroupTerms {
  std::string billing_mode;
  std::int64_t fee_cents = 0;
  std::string start_date;
  std::string end_date;
};

Result<GroupTerms> read_group_terms(const db::Row& row) {
  return GroupTerms{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_text(2)), TRY(row.get_text(3))};
}

// The calendar day the centre's own clock shows at `now`.
std::string local_date(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

struct CommitRun {
  WriteScope& scope;
  const std::string& today;
  EducationImportCommitResult result;

  Result<std::string> create_student(const EducationImportPreviewRow& row) {
    db::Connection& connection = scope.connection;
    const std::string id = new_prefixed_id("edu-student");
    const std::int64_t next = TRY(db::query_row(connection, kNextStudentNumber, {}, db::read_int64));
    TRY(db::conn_execute(connection, kInsertStudent,
                         {id, format_student_number(next), row.student_full_name, row.education_level, row.phone,
                          row.notes, scope.context.user_id, scope.context.user_name, scope.timestamp}));
    result.created_student_ids.push_back(id);
    ++result.students_created;
    return id;
  }

  Result<void> create_primary_guardian(const std::string& student_id, const EducationImportPreviewRow& row) {
    const std::string id = new_prefixed_id("edu-guardian");
    const std::string relationship = row.guardian_relationship.empty() ? "Guardian" : row.guardian_relationship;
    TRY(db::conn_execute(scope.connection, kInsertGuardian,
                         {id, row.guardian_name, relationship, row.guardian_phone, scope.timestamp}));
    TRY(db::conn_execute(scope.connection, kLinkPrimaryGuardian, {student_id, id, scope.timestamp}));
    result.created_guardian_ids.push_back(id);
    ++result.guardians_created;
    return {};
  }

  Result<void> enrol(const std::string& student_id, const std::string& group_id) {
    db::Connection& connection = scope.connection;
    const auto group = TRY(db::query_optional_row(connection, kGroupTerms, {group_id}, read_group_terms));
    if (!group) return refuse("Matched group disappeared during import");
    const std::string start_text = std::max(today, group->start_date);
    const auto start = TRY(parse_date_field(start_text, "Enrollment start date"));
    const auto group_end = TRY(parse_date_field(group->end_date, "Group end date"));
    const auto next = next_monthly_charge_date(group->billing_mode, start, group_end);
    const std::optional<std::string> next_text =
        next ? std::optional<std::string>(format_iso_date(*next)) : std::nullopt;
    const std::string id = new_prefixed_id("edu-enrollment");
    TRY(db::conn_execute(connection, kInsertEnrollment,
                         {id, student_id, group_id, start_text, group->billing_mode, group->fee_cents, next_text,
                          scope.context.user_id, scope.context.user_name, scope.timestamp}));
    result.created_enrollment_ids.push_back(id);
    ++result.enrollments_created;
    return {};
  }

  Result<void> book_opening_balance(const std::string& student_id, std::int64_t amount_cents) {
    const std::string id = new_prefixed_id("edu-charge");
    const auto inserted = TRY(db::conn_execute(scope.connection, kInsertOpeningBalance,
                                               {id, student_id, today, amount_cents, "opening:" + student_id,
                                                scope.context.user_id, scope.context.user_name, scope.timestamp}));
    // A live opening balance of the student already holds the key: the row
    // goes on without one.
    if (inserted == 1) {
      result.created_charge_ids.push_back(id);
      ++result.opening_balances_created;
    }
    return {};
  }

  Result<void> carry_out(const EducationImportPreviewRow& row) {
    std::string student_id;
    if (row.matched_student_id) {
      student_id = *row.matched_student_id;
      ++result.students_reused;
    } else if (row.will_create_student) {
      student_id = TRY(create_student(row));
    } else {
      ++result.rows_skipped;
      return {};
    }
    if (row.will_create_guardian) TRY(create_primary_guardian(student_id, row));
    if (row.will_enroll && row.matched_group_id) TRY(enrol(student_id, *row.matched_group_id));
    if (row.will_create_opening_balance && row.opening_balance_cents > 0) {
      TRY(book_opening_balance(student_id, row.opening_balance_cents));
    }
    return {};
  }
};

std::string audit_details(const EducationImportCommitResult& result, std::size_t rows) {
  return json::to_text(json::Value::object({
      {"batch_id", result.batch_id},
      {"enrollments_created", result.enrollments_created},
      {"guardians_created", result.guardians_created},
      {"opening_balances_created", result.opening_balances_created},
      {"rows", static_cast<std::int64_t>(rows)},
      {"students_created", result.students_created},
      {"students_reused", result.students_reused},
  }));
}

}  // namespace

Result<EducationImportCommitResult> db_education_commit_import(db::Database& database,
                                                               const EducationImportCommitInput& input,
                                                               const WriteContext& context) {
  if (input.rows.empty()) return refuse("Import requires at least one row");
  if (input.rows.size() > kImportRowLimit) return refuse(import_row_limit_message());
  const IdempotentRequest request{"students.import", input.idempotency_key, request_hash(input)};
  const std::string today = local_date(context.now);
  EducationImportCommitResult committed;
  return run_education_write<EducationImportCommitResult>(
      database, context, request,
      [](db::Connection&, const std::string& stored) -> Result<EducationImportCommitResult> {
        auto replayed = read_education_import_commit_result(stored);
        if (!replayed) return refuse("Stored import result is invalid");
        return std::move(*replayed);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        const auto checked = TRY(check_import_rows(scope.connection, input.rows));
        for (const EducationImportPreviewRow& row : checked) {
          if (row.status == "error") return refuse("Import contains validation errors. Preview and fix the CSV first.");
        }
        CommitRun run{scope, today, {}};
        for (const EducationImportPreviewRow& row : checked) TRY(run.carry_out(row));
        run.result.batch_id = new_prefixed_id("edu-import");
        committed = std::move(run.result);
        const std::string result_text = write_education_result(committed);
        TRY(db::conn_execute(
            scope.connection, kInsertBatch,
            {committed.batch_id, db::trim_unicode(input.idempotency_key), scope.context.user_id,
             scope.context.user_name, scope.timestamp, static_cast<std::int64_t>(input.rows.size()),
             committed.students_created, committed.guardians_created, committed.enrollments_created,
             committed.opening_balances_created, result_text}));
        return WriteEffects{result_text,
                            education_audit("education.import.committed", scope.context,
                                            audit_details(committed, input.rows.size()), "education_import_batch",
                                            committed.batch_id, result_text)};
      },
      [&](db::Connection&) -> Result<EducationImportCommitResult> { return committed; });
}

}  // namespace pos::education
