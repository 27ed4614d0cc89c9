// Row readers of fee charges and the accounts built from them: each turns
// one result row into one record, column i into field i. Every balance, net
// fee and default comes from the SQL; the readers copy values unchanged
// (only the overdue account's age bucket is worked out here).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"
#include "education/money_records.hpp"

namespace pos::education {

// The eleven columns of a charge record from `education_charges` c with its
// student s and primary guardian g (left joins); callers append WHERE/ORDER.
extern const std::string_view kChargeRecordSelect;

// Columns 0-5 texts, 6-8 integers, 9 text, 10 integer.
Result<EducationChargeRecord> read_charge_record_row(const db::Row& row);
inline Result<EducationChargeRecord> read_charge_row(const db::Row& row) { return read_charge_record_row(row); }

// charge_id, student_id, student_name, description, due_date, amount, paid,
// balance, status.
Result<EducationStatementCharge> read_statement_charge_row(const db::Row& row);

// enrollment_id, student_id, student_name, group_id, group_name,
// billing_mode, net fee, next_charge_date, group end date.
Result<EducationMonthlyBillingRow> read_monthly_billing_row(const db::Row& row);

// enrollment_id, student_id, student_name, group_id, group_name,
// billing_mode, net fee, session id, session date, start time.
Result<EducationSessionChargeRow> read_session_charge_row(const db::Row& row);

// Columns: student id, name, number, guardian name, guardian phone, open
// charges, balance, oldest due date. The oldest due date is read first and
// gives the age bucket against `as_of_date`.
Result<EducationOverdueAccount> read_overdue_account_row(const db::Row& row, std::string_view as_of_date);

// One student id (column 0).
Result<std::string> read_family_student_id_row(const db::Row& row);

// The charge by id, or none.
Result<std::optional<EducationChargeRecord>> query_charge_by_id(db::Connection& connection,
                                                                std::string_view charge_id);

// One student's charges, oldest due date first, at most 200. `status` is
// trimmed; empty lists every status, void included.
Result<std::vector<EducationChargeRecord>> list_charges_of_student(db::Connection& connection,
                                                                   std::string_view student_id,
                                                                   std::string_view status);

}  // namespace pos::education
