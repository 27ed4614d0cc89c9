// Records of the fee side of the education centre (charges, the charge run,
// payments, statements, overdue accounts, the import) and the row tuples its
// reports read, declared ahead of the operations that fill them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::education {

// ---- inputs ------------------------------------------------------------------

struct EducationChargeRunInput {
  std::string as_of_date;
  bool dry_run = false;
  std::string idempotency_key;
  friend bool operator==(const EducationChargeRunInput&, const EducationChargeRunInput&) = default;
};
POS_RECORD(EducationChargeRunInput, "EducationChargeRunInput",
           field("as_of_date", &EducationChargeRunInput::as_of_date, required),
           field("dry_run", &EducationChargeRunInput::dry_run, defaulted(false)),
           field("idempotency_key", &EducationChargeRunInput::idempotency_key, required));

struct EducationCreateChargeInput {
  std::string student_id;
  std::string description;
  std::string due_date;
  std::int64_t amount_cents = 0;
  std::optional<std::string> enrollment_id;
  std::string idempotency_key;
  friend bool operator==(const EducationCreateChargeInput&, const EducationCreateChargeInput&) = default;
};
POS_RECORD(EducationCreateChargeInput, "EducationCreateChargeInput",
           field("student_id", &EducationCreateChargeInput::student_id, required),
           field("description", &EducationCreateChargeInput::description, required),
           field("due_date", &EducationCreateChargeInput::due_date, required),
           field("amount_cents", &EducationCreateChargeInput::amount_cents, required),
           field("enrollment_id", &EducationCreateChargeInput::enrollment_id, default_value),
           field("idempotency_key", &EducationCreateChargeInput::idempotency_key, required));

struct EducationVoidChargeInput {
  std::string charge_id;
  std::string reason;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
  friend bool operator==(const EducationVoidChargeInput&, const EducationVoidChargeInput&) = default;
};
POS_RECORD(EducationVoidChargeInput, "EducationVoidChargeInput",
           field("charge_id", &EducationVoidChargeInput::charge_id, required),
           field("reason", &EducationVoidChargeInput::reason, required),
           field("expected_version", &EducationVoidChargeInput::expected_version, required),
           field("idempotency_key", &EducationVoidChargeInput::idempotency_key, required));

struct EducationPaymentAllocationInput {
  std::string charge_id;
  std::int64_t amount_cents = 0;
  friend bool operator==(const EducationPaymentAllocationInput&, const EducationPaymentAllocationInput&) = default;
};
POS_RECORD(EducationPaymentAllocationInput, "EducationPaymentAllocationInput",
           field("charge_id", &EducationPaymentAllocationInput::charge_id, required),
           field("amount_cents", &EducationPaymentAllocationInput::amount_cents, required));

struct EducationPaymentInput {
  std::string student_id;
  std::optional<std::string> guardian_id;
  std::int64_t amount_cents = 0;
  std::string payment_method;
  std::string reference;
  std::vector<EducationPaymentAllocationInput> allocations;
  std::string idempotency_key;
  friend bool operator==(const EducationPaymentInput&, const EducationPaymentInput&) = default;
};
POS_RECORD(EducationPaymentInput, "EducationPaymentInput",
           field("student_id", &EducationPaymentInput::student_id, required),
           field("guardian_id", &EducationPaymentInput::guardian_id, default_value),
           field("amount_cents", &EducationPaymentInput::amount_cents, required),
           field("payment_method", &EducationPaymentInput::payment_method, required),
           field("reference", &EducationPaymentInput::reference, default_value),
           field("allocations", &EducationPaymentInput::allocations, required),
           field("idempotency_key", &EducationPaymentInput::idempotency_key, required));

struct EducationReversePaymentInput {
  std::string payment_id;
  std::string reason;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
  friend bool operator==(const EducationReversePaymentInput&, const EducationReversePaymentInput&) = default;
};
POS_RECORD(EducationReversePaymentInput, "EducationReversePaymentInput",
           field("payment_id", &EducationReversePaymentInput::payment_id, required),
           field("reason", &EducationReversePaymentInput::reason, required),
           field("expected_version", &EducationReversePaymentInput::expected_version, required),
           field("idempotency_key", &EducationReversePaymentInput::idempotency_key, required));

struct EducationImportCommitRow {
  std::int64_t row_number = 0;
  std::string student_full_name;
  std::string education_level;
  std::string phone;
  std::string guardian_name;
  std::string guardian_relationship;
  std::string guardian_phone;
  std::string group_name;
  std::string subject;
  std::int64_t opening_balance_cents = 0;
  std::string notes;
  friend bool operator==(const EducationImportCommitRow&, const EducationImportCommitRow&) = default;
};
POS_RECORD(EducationImportCommitRow, "EducationImportCommitRow",
           field("row_number", &EducationImportCommitRow::row_number, required),
           field("student_full_name", &EducationImportCommitRow::student_full_name, required),
           field("education_level", &EducationImportCommitRow::education_level, required),
           field("phone", &EducationImportCommitRow::phone, default_value),
           field("guardian_name", &EducationImportCommitRow::guardian_name, default_value),
           field("guardian_relationship", &EducationImportCommitRow::guardian_relationship, default_value),
           field("guardian_phone", &EducationImportCommitRow::guardian_phone, default_value),
           field("group_name", &EducationImportCommitRow::group_name, default_value),
           field("subject", &EducationImportCommitRow::subject, default_value),
           field("opening_balance_cents", &EducationImportCommitRow::opening_balance_cents, defaulted(0)),
           field("notes", &EducationImportCommitRow::notes, default_value));

struct EducationImportCommitInput {
  std::vector<EducationImportCommitRow> rows;
  std::string idempotency_key;
  friend bool operator==(const EducationImportCommitInput&, const EducationImportCommitInput&) = default;
};
POS_RECORD(EducationImportCommitInput, "EducationImportCommitInput",
           field("rows", &EducationImportCommitInput::rows, required),
           field("idempotency_key", &EducationImportCommitInput::idempotency_key, required));

// ---- charges -----------------------------------------------------------------

// A charge as answered: with the student's name, the primary guardian's name
// and the open balance.
struct EducationChargeRecord {
  std::string id;
  std::string student_id;
  std::string student_name;
  std::string guardian_name;
  std::string description;
  std::string due_date;
  std::int64_t amount_cents = 0;
  std::int64_t paid_cents = 0;
  std::int64_t balance_cents = 0;
  std::string status;
  std::int64_t version = 1;
  friend bool operator==(const EducationChargeRecord&, const EducationChargeRecord&) = default;
};
POS_RECORD(EducationChargeRecord, "EducationChargeRecord",
           field("id", &EducationChargeRecord::id, required),
           field("student_id", &EducationChargeRecord::student_id, required),
           field("student_name", &EducationChargeRecord::student_name, required),
           field("guardian_name", &EducationChargeRecord::guardian_name, required),
           field("description", &EducationChargeRecord::description, required),
           field("due_date", &EducationChargeRecord::due_date, required),
           field("amount_cents", &EducationChargeRecord::amount_cents, required),
           field("paid_cents", &EducationChargeRecord::paid_cents, required),
           field("balance_cents", &EducationChargeRecord::balance_cents, required),
           field("status", &EducationChargeRecord::status, required),
           field("version", &EducationChargeRecord::version, required));
using EducationChargeSummary = EducationChargeRecord;

struct EducationChargePage {
  std::vector<EducationChargeRecord> charges;
  std::int64_t total_matching = 0;
  std::int64_t total_balance_cents = 0;
  std::optional<std::string> next_before_due_date;
  std::optional<std::string> next_before_id;
  friend bool operator==(const EducationChargePage&, const EducationChargePage&) = default;
};
POS_RECORD(EducationChargePage, "EducationChargePage",
           field("charges", &EducationChargePage::charges, required),
           field("total_matching", &EducationChargePage::total_matching, required),
           field("total_balance_cents", &EducationChargePage::total_balance_cents, required),
           field("next_before_due_date", &EducationChargePage::next_before_due_date, optional),
           field("next_before_id", &EducationChargePage::next_before_id, optional));

// ---- payments ------------------------------------------------------------------

struct EducationPaymentSummary {
  std::string id;
  std::string receipt_number;
  std::string student_id;
  std::string student_name;
  std::int64_t amount_cents = 0;
  std::int64_t allocated_cents = 0;
  std::string payment_method;
  std::string status;
  std::string created_at;
  std::int64_t version = 1;
  friend bool operator==(const EducationPaymentSummary&, const EducationPaymentSummary&) = default;
};
POS_RECORD(EducationPaymentSummary, "EducationPaymentSummary",
           field("id", &EducationPaymentSummary::id, required),
           field("receipt_number", &EducationPaymentSummary::receipt_number, required),
           field("student_id", &EducationPaymentSummary::student_id, required),
           field("student_name", &EducationPaymentSummary::student_name, required),
           field("amount_cents", &EducationPaymentSummary::amount_cents, required),
           field("allocated_cents", &EducationPaymentSummary::allocated_cents, required),
           field("payment_method", &EducationPaymentSummary::payment_method, required),
           field("status", &EducationPaymentSummary::status, required),
           field("created_at", &EducationPaymentSummary::created_at, required),
           field("version", &EducationPaymentSummary::version, required));

// One allocation of a payment as answered: the charge, its description and
// the amount the payment put on it (not the charge's amount).
struct EducationPaymentAllocationRecord {
  std::string charge_id;
  std::string description;
  std::int64_t amount_cents = 0;
  friend bool operator==(const EducationPaymentAllocationRecord&, const EducationPaymentAllocationRecord&) = default;
};
POS_RECORD(EducationPaymentAllocationRecord, "EducationPaymentAllocationRecord",
           field("charge_id", &EducationPaymentAllocationRecord::charge_id, required),
           field("description", &EducationPaymentAllocationRecord::description, required),
           field("amount_cents", &EducationPaymentAllocationRecord::amount_cents, required));
using EducationPaymentAllocationLine = EducationPaymentAllocationRecord;

// One payment in full, with the charges it was allocated to. It carries
// neither the paying guardian nor the reversal columns.
struct EducationPaymentRecord {
  std::string id;
  std::string receipt_number;
  std::string student_id;
  std::string student_name;
  std::int64_t amount_cents = 0;
  std::int64_t allocated_cents = 0;
  std::string payment_method;
  std::string reference;
  std::string status;
  std::string created_at;
  std::string received_by_name;
  std::int64_t version = 1;
  std::vector<EducationPaymentAllocationRecord> allocations;
  friend bool operator==(const EducationPaymentRecord&, const EducationPaymentRecord&) = default;
};
POS_RECORD(EducationPaymentRecord, "EducationPaymentRecord",
           field("id", &EducationPaymentRecord::id, required),
           field("receipt_number", &EducationPaymentRecord::receipt_number, required),
           field("student_id", &EducationPaymentRecord::student_id, required),
           field("student_name", &EducationPaymentRecord::student_name, required),
           field("amount_cents", &EducationPaymentRecord::amount_cents, required),
           field("allocated_cents", &EducationPaymentRecord::allocated_cents, required),
           field("payment_method", &EducationPaymentRecord::payment_method, required),
           field("reference", &EducationPaymentRecord::reference, required),
           field("status", &EducationPaymentRecord::status, required),
           field("created_at", &EducationPaymentRecord::created_at, required),
           field("received_by_name", &EducationPaymentRecord::received_by_name, required),
           field("version", &EducationPaymentRecord::version, required),
           field("allocations", &EducationPaymentRecord::allocations, required));

// ---- statements and overdue accounts ---------------------------------------------

struct EducationStatementCharge {
  std::string charge_id;
  std::string student_id;
  std::string student_name;
  std::string description;
  std::string due_date;
  std::int64_t amount_cents = 0;
  std::int64_t paid_cents = 0;
  std::int64_t balance_cents = 0;
  std::string status;
  friend bool operator==(const EducationStatementCharge&, const EducationStatementCharge&) = default;
};
POS_RECORD(EducationStatementCharge, "EducationStatementCharge",
           field("charge_id", &EducationStatementCharge::charge_id, required),
           field("student_id", &EducationStatementCharge::student_id, required),
           field("student_name", &EducationStatementCharge::student_name, required),
           field("description", &EducationStatementCharge::description, required),
           field("due_date", &EducationStatementCharge::due_date, required),
           field("amount_cents", &EducationStatementCharge::amount_cents, required),
           field("paid_cents", &EducationStatementCharge::paid_cents, required),
           field("balance_cents", &EducationStatementCharge::balance_cents, required),
           field("status", &EducationStatementCharge::status, required));

struct EducationStatementPayment {
  std::string payment_id;
  std::string receipt_number;
  std::string student_id;
  std::string student_name;
  std::int64_t amount_cents = 0;
  std::int64_t allocated_cents = 0;
  std::string payment_method;
  std::string status;
  std::string created_at;
  friend bool operator==(const EducationStatementPayment&, const EducationStatementPayment&) = default;
};
POS_RECORD(EducationStatementPayment, "EducationStatementPayment",
           field("payment_id", &EducationStatementPayment::payment_id, required),
           field("receipt_number", &EducationStatementPayment::receipt_number, required),
           field("student_id", &EducationStatementPayment::student_id, required),
           field("student_name", &EducationStatementPayment::student_name, required),
           field("amount_cents", &EducationStatementPayment::amount_cents, required),
           field("allocated_cents", &EducationStatementPayment::allocated_cents, required),
           field("payment_method", &EducationStatementPayment::payment_method, required),
           field("status", &EducationStatementPayment::status, required),
           field("created_at", &EducationStatementPayment::created_at, required));

// "billed_cents": amounts of the lines whose status is not exactly "void".
std::int64_t sum_non_void_amounts(const std::vector<EducationStatementCharge>& charges);
// "collected_cents": allocated parts of the payments whose status is exactly "posted".
std::int64_t sum_posted_amounts(const std::vector<EducationStatementPayment>& payments);

struct EducationOverdueAccount {
  std::string student_id;
  std::string student_name;
  std::string student_number;
  std::string guardian_name;
  std::string guardian_phone;
  std::int64_t open_charges = 0;
  std::int64_t balance_cents = 0;
  std::string oldest_due_date;
  std::string aging_bucket;
  friend bool operator==(const EducationOverdueAccount&, const EducationOverdueAccount&) = default;
};
POS_RECORD(EducationOverdueAccount, "EducationOverdueAccount",
           field("student_id", &EducationOverdueAccount::student_id, required),
           field("student_name", &EducationOverdueAccount::student_name, required),
           field("student_number", &EducationOverdueAccount::student_number, required),
           field("guardian_name", &EducationOverdueAccount::guardian_name, required),
           field("guardian_phone", &EducationOverdueAccount::guardian_phone, required),
           field("open_charges", &EducationOverdueAccount::open_charges, required),
           field("balance_cents", &EducationOverdueAccount::balance_cents, required),
           field("oldest_due_date", &EducationOverdueAccount::oldest_due_date, required),
           field("aging_bucket", &EducationOverdueAccount::aging_bucket, required));

struct EducationAccountPage {
  std::vector<EducationOverdueAccount> accounts;
  std::int64_t total_matching = 0;
  std::int64_t total_balance_cents = 0;
  std::optional<std::string> next_before_due_date;
  std::optional<std::string> next_before_id;
  friend bool operator==(const EducationAccountPage&, const EducationAccountPage&) = default;
};
POS_RECORD(EducationAccountPage, "EducationAccountPage",
           field("accounts", &EducationAccountPage::accounts, required),
           field("total_matching", &EducationAccountPage::total_matching, required),
           field("total_balance_cents", &EducationAccountPage::total_balance_cents, required),
           field("next_before_due_date", &EducationAccountPage::next_before_due_date, optional),
           field("next_before_id", &EducationAccountPage::next_before_id, optional));

// ---- report rows ---------------------------------------------------------------

// One open group's fill, for the exceptions list: id, name, capacity, live
// enrolments (trial/active/paused), wait-list entries (waiting/offered).
struct EducationGroupCapacityRow {
  std::string group_id;
  std::string group_name;
  std::int64_t capacity = 0;
  std::int64_t enrolled = 0;
  std::int64_t waiting = 0;
  friend bool operator==(const EducationGroupCapacityRow&, const EducationGroupCapacityRow&) = default;
};
POS_RECORD(EducationGroupCapacityRow, "EducationGroupCapacityRow",
           field("group_id", &EducationGroupCapacityRow::group_id, required),
           field("group_name", &EducationGroupCapacityRow::group_name, required),
           field("capacity", &EducationGroupCapacityRow::capacity, required),
           field("enrolled", &EducationGroupCapacityRow::enrolled, required),
           field("waiting", &EducationGroupCapacityRow::waiting, required));

// One monthly enrolment whose next charge date has come, for the charge run:
// the net fee and both dates as stored.
struct EducationMonthlyBillingRow {
  std::string enrollment_id;
  std::string student_id;
  std::string student_name;
  std::string group_id;
  std::string group_name;
  std::string billing_mode;
  std::int64_t amount_cents = 0;
  std::string next_charge_date;
  std::string group_end_date;
  friend bool operator==(const EducationMonthlyBillingRow&, const EducationMonthlyBillingRow&) = default;
};
POS_RECORD(EducationMonthlyBillingRow, "EducationMonthlyBillingRow",
           field("enrollment_id", &EducationMonthlyBillingRow::enrollment_id, required),
           field("student_id", &EducationMonthlyBillingRow::student_id, required),
           field("student_name", &EducationMonthlyBillingRow::student_name, required),
           field("group_id", &EducationMonthlyBillingRow::group_id, required),
           field("group_name", &EducationMonthlyBillingRow::group_name, required),
           field("billing_mode", &EducationMonthlyBillingRow::billing_mode, required),
           field("amount_cents", &EducationMonthlyBillingRow::amount_cents, required),
           field("next_charge_date", &EducationMonthlyBillingRow::next_charge_date, required),
           field("group_end_date", &EducationMonthlyBillingRow::group_end_date, required));

// One held session still to be billed to a per-session or per-hour enrolment.
struct EducationSessionChargeRow {
  std::string enrollment_id;
  std::string student_id;
  std::string student_name;
  std::string group_id;
  std::string group_name;
  std::string billing_mode;
  std::int64_t fee_cents = 0;
  std::string session_id;
  std::string session_date;
  std::string start_time;
  friend bool operator==(const EducationSessionChargeRow&, const EducationSessionChargeRow&) = default;
};
POS_RECORD(EducationSessionChargeRow, "EducationSessionChargeRow",
           field("enrollment_id", &EducationSessionChargeRow::enrollment_id, required),
           field("student_id", &EducationSessionChargeRow::student_id, required),
           field("student_name", &EducationSessionChargeRow::student_name, required),
           field("group_id", &EducationSessionChargeRow::group_id, required),
           field("group_name", &EducationSessionChargeRow::group_name, required),
           field("billing_mode", &EducationSessionChargeRow::billing_mode, required),
           field("fee_cents", &EducationSessionChargeRow::fee_cents, required),
           field("session_id", &EducationSessionChargeRow::session_id, required),
           field("session_date", &EducationSessionChargeRow::session_date, required),
           field("start_time", &EducationSessionChargeRow::start_time, required));

}  // namespace pos::education
