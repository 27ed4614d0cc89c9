// The small result records of the education writes that keep their answer
// under an idempotency key: written once as compact JSON (keys in declared
// order), read back from that stored text on a replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::education {

struct EducationEnrollmentResult {
  std::string enrollment_id;
  std::optional<std::string> charge_id;
  std::int64_t version = 1;
  friend bool operator==(const EducationEnrollmentResult&, const EducationEnrollmentResult&) = default;
};
POS_RECORD(EducationEnrollmentResult, "EducationEnrollmentResult",
           field("enrollment_id", &EducationEnrollmentResult::enrollment_id, required),
           field("charge_id", &EducationEnrollmentResult::charge_id, optional),
           field("version", &EducationEnrollmentResult::version, required));

struct EducationTransferEnrollmentResult {
  std::string source_enrollment_id;
  std::int64_t source_version = 0;
  std::string enrollment_id;
  std::optional<std::string> charge_id;
  std::int64_t version = 1;
  friend bool operator==(const EducationTransferEnrollmentResult&,
                         const EducationTransferEnrollmentResult&) = default;
};
POS_RECORD(EducationTransferEnrollmentResult, "EducationTransferEnrollmentResult",
           field("source_enrollment_id", &EducationTransferEnrollmentResult::source_enrollment_id, required),
           field("source_version", &EducationTransferEnrollmentResult::source_version, required),
           field("enrollment_id", &EducationTransferEnrollmentResult::enrollment_id, required),
           field("charge_id", &EducationTransferEnrollmentResult::charge_id, optional),
           field("version", &EducationTransferEnrollmentResult::version, required));

struct EducationPaymentResult {
  std::string payment_id;
  std::string receipt_number;
  std::int64_t amount_cents = 0;
  std::int64_t allocated_cents = 0;
  std::int64_t unallocated_cents = 0;
  std::string created_at;
  friend bool operator==(const EducationPaymentResult&, const EducationPaymentResult&) = default;
};
POS_RECORD(EducationPaymentResult, "EducationPaymentResult",
           field("payment_id", &EducationPaymentResult::payment_id, required),
           field("receipt_number", &EducationPaymentResult::receipt_number, required),
           field("amount_cents", &EducationPaymentResult::amount_cents, required),
           field("allocated_cents", &EducationPaymentResult::allocated_cents, required),
           field("unallocated_cents", &EducationPaymentResult::unallocated_cents, required),
           field("created_at", &EducationPaymentResult::created_at, required));

// One class session as the centre answers it.
struct EducationSessionSummary {
  std::string id;
  std::string group_id;
  std::string group_name;
  std::string subject;
  std::string education_level;
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::string session_date;
  std::string start_time;
  std::string end_time;
  std::string status;
  std::string cancellation_reason;
  std::int64_t expected_count = 0;
  std::int64_t marked_count = 0;
  std::int64_t present_count = 0;
  std::int64_t version = 1;
  friend bool operator==(const EducationSessionSummary&, const EducationSessionSummary&) = default;
};
POS_RECORD(EducationSessionSummary, "EducationSessionSummary",
           field("id", &EducationSessionSummary::id, required),
           field("group_id", &EducationSessionSummary::group_id, required),
           field("group_name", &EducationSessionSummary::group_name, required),
           field("subject", &EducationSessionSummary::subject, required),
           field("education_level", &EducationSessionSummary::education_level, required),
           field("teacher_user_id", &EducationSessionSummary::teacher_user_id, optional),
           field("teacher_name", &EducationSessionSummary::teacher_name, required),
           field("room", &EducationSessionSummary::room, required),
           field("session_date", &EducationSessionSummary::session_date, required),
           field("start_time", &EducationSessionSummary::start_time, required),
           field("end_time", &EducationSessionSummary::end_time, required),
           field("status", &EducationSessionSummary::status, required),
           field("cancellation_reason", &EducationSessionSummary::cancellation_reason, default_value),
           field("expected_count", &EducationSessionSummary::expected_count, required),
           field("marked_count", &EducationSessionSummary::marked_count, required),
           field("present_count", &EducationSessionSummary::present_count, required),
           field("version", &EducationSessionSummary::version, required));

struct EducationSessionUpdateResult {
  EducationSessionSummary session;
  bool schedule_changed = false;
  bool cancelled = false;
  friend bool operator==(const EducationSessionUpdateResult&, const EducationSessionUpdateResult&) = default;
};
POS_RECORD(EducationSessionUpdateResult, "EducationSessionUpdateResult",
           field("session", &EducationSessionUpdateResult::session, required),
           field("schedule_changed", &EducationSessionUpdateResult::schedule_changed, required),
           field("cancelled", &EducationSessionUpdateResult::cancelled, required));

struct EducationChargeRunCandidate {
  std::string enrollment_id;
  std::string student_id;
  std::string student_name;
  std::string group_id;
  std::string group_name;
  std::string billing_mode;
  std::string billing_period_key;
  std::string due_date;
  std::int64_t amount_cents = 0;
  std::string description;
  friend bool operator==(const EducationChargeRunCandidate&, const EducationChargeRunCandidate&) = default;
};
POS_RECORD(EducationChargeRunCandidate, "EducationChargeRunCandidate",
           field("enrollment_id", &EducationChargeRunCandidate::enrollment_id, required),
           field("student_id", &EducationChargeRunCandidate::student_id, required),
           field("student_name", &EducationChargeRunCandidate::student_name, required),
           field("group_id", &EducationChargeRunCandidate::group_id, required),
           field("group_name", &EducationChargeRunCandidate::group_name, required),
           field("billing_mode", &EducationChargeRunCandidate::billing_mode, required),
           field("billing_period_key", &EducationChargeRunCandidate::billing_period_key, required),
           field("due_date", &EducationChargeRunCandidate::due_date, required),
           field("amount_cents", &EducationChargeRunCandidate::amount_cents, required),
           field("description", &EducationChargeRunCandidate::description, required));

struct EducationChargeRunResult {
  std::string as_of_date;
  bool dry_run = false;
  std::vector<EducationChargeRunCandidate> candidates;
  std::vector<std::string> created_charge_ids;
  std::int64_t created_count = 0;
  std::int64_t skipped_existing = 0;
  friend bool operator==(const EducationChargeRunResult&, const EducationChargeRunResult&) = default;
};
POS_RECORD(EducationChargeRunResult, "EducationChargeRunResult",
           field("as_of_date", &EducationChargeRunResult::as_of_date, required),
           field("dry_run", &EducationChargeRunResult::dry_run, required),
           field("candidates", &EducationChargeRunResult::candidates, required),
           field("created_charge_ids", &EducationChargeRunResult::created_charge_ids, required),
           field("created_count", &EducationChargeRunResult::created_count, required),
           field("skipped_existing", &EducationChargeRunResult::skipped_existing, required));

struct EducationImportCommitResult {
  std::string batch_id;
  std::int64_t students_created = 0;
  std::int64_t students_reused = 0;
  std::int64_t guardians_created = 0;
  std::int64_t enrollments_created = 0;
  std::int64_t opening_balances_created = 0;
  std::int64_t rows_skipped = 0;
  std::vector<std::string> created_student_ids;
  std::vector<std::string> created_guardian_ids;
  std::vector<std::string> created_enrollment_ids;
  std::vector<std::string> created_charge_ids;
  friend bool operator==(const EducationImportCommitResult&, const EducationImportCommitResult&) = default;
};
POS_RECORD(EducationImportCommitResult, "EducationImportCommitResult",
           field("batch_id", &EducationImportCommitResult::batch_id, required),
           field("students_created", &EducationImportCommitResult::students_created, required),
           field("students_reused", &EducationImportCommitResult::students_reused, required),
           field("guardians_created", &EducationImportCommitResult::guardians_created, required),
           field("enrollments_created", &EducationImportCommitResult::enrollments_created, required),
           field("opening_balances_created", &EducationImportCommitResult::opening_balances_created, required),
           field("rows_skipped", &EducationImportCommitResult::rows_skipped, required),
           field("created_student_ids", &EducationImportCommitResult::created_student_ids, required),
           field("created_guardian_ids", &EducationImportCommitResult::created_guardian_ids, required),
           field("created_enrollment_ids", &EducationImportCommitResult::created_enrollment_ids, required),
           field("created_charge_ids", &EducationImportCommitResult::created_charge_ids, required));

// Readers of stored copies: one JSON value (object, or array in field order),
// then only white space. The caller turns a failure into its own
// stored-result message.
Result<EducationEnrollmentResult> read_education_enrollment_result(std::string_view text);
Result<EducationTransferEnrollmentResult> read_transfer_enrollment_result(std::string_view text);
Result<EducationPaymentResult> read_education_payment_result(std::string_view text);
Result<EducationSessionUpdateResult> read_session_update_result(std::string_view text);
Result<EducationChargeRunResult> read_charge_run_result(std::string_view text);
Result<EducationImportCommitResult> read_education_import_commit_result(std::string_view text);

// The writers: compact JSON, keys in declared order, none as null. The same
// text is stored and answered, so a first run and a replay answer alike.
template <class T>
std::string write_education_result(const T& result) {
  return json::to_text(result);
}

}  // namespace pos::education
