#include "education/charge_rows.hpp"

#include "db/row_reading.hpp"
#include "db/value_helpers.hpp"
#include "education/identifiers.hpp"

namespace pos::education {

const std::string_view kChargeRecordSelect =
    "SELECT c.id,c.student_id,s.full_name,COALESCE(g.full_name,''),c.description,c.due_date,c.amount_cents,"
    "c.paid_cents,c.amount_cents-c.paid_cents,c.status,c.version "
    "FROM education_charges c JOIN education_students s ON s.id=c.student_id "
    "LEFT JOIN education_student_guardians sg ON sg.student_id=s.id AND sg.is_primary=1 "
    "LEFT JOIN education_guardians g ON g.id=sg.guardian_id ";

Result<EducationChargeRecord> read_charge_record_row(const db::Row& row) {
  return db::read_record_row<EducationChargeRecord>(row);
}

Result<EducationStatementCharge> read_statement_charge_row(const db::Row& row) {
  return db::read_record_row<EducationStatementCharge>(row);
}

Result<EducationMonthlyBillingRow> read_monthly_billing_row(const db::Row& row) {
  return db::read_record_row<EducationMonthlyBillingRow>(row);
}

Result<EducationSessionChargeRow> read_session_charge_row(const db::Row& row) {
  return db::read_record_row<EducationSessionChargeRow>(row);
}

Result<EducationOverdueAccount> read_overdue_account_row(const db::Row& row, std::string_view as_of_date) {
  EducationOverdueAccount account;
  account.oldest_due_date = TRY(row.get_text(7));
  account.aging_bucket = overdue_age_bucket(account.oldest_due_date, as_of_date);
  account.student_id = TRY(row.get_text(0));
  account.student_name = TRY(row.get_text(1));
  account.student_number = TRY(row.get_text(2));
  account.guardian_name = TRY(row.get_text(3));
  account.guardian_phone = TRY(row.get_text(4));
  account.open_charges = TRY(row.get_int64(5));
  account.balance_cents = TRY(row.get_int64(6));
  return account;
}

Result<std::string> read_family_student_id_row(const db::Row& row) { return row.get_text(0); }

Result<std::optional<EducationChargeRecord>> query_charge_by_id(db::Connection& connection,
                                                                std::string_view charge_id) {
  static const std::string sql = std::string(kChargeRecordSelect) + "WHERE c.id=?1";
  return db::query_optional_row(connection, sql, {charge_id}, read_charge_record_row);
}

Result<std::vector<EducationChargeRecord>> list_charges_of_student(db::Connection& connection,
                                                                   std::string_view student_id,
                                                                   std::string_view status) {
  static const std::string sql = std::string(kChargeRecordSelect) +
                                 "WHERE c.student_id=?1 AND (?2='' OR c.status=?2) ORDER BY c.due_date,c.id LIMIT 200";
  return db::query_rows(connection, sql, {student_id, db::trim_unicode(status)}, read_charge_record_row);
}

}  // namespace pos::education
