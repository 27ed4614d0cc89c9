#include "education/payment_queries.hpp"

#include <algorithm>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/payment_rows.hpp"

namespace pos::education {

namespace {

// The columns of a payment record up to its version.
Result<EducationPaymentRecord> read_payment_record_row(const db::Row& row) {
  EducationPaymentRecord payment;
  payment.id = TRY(row.get_text(0));
  payment.receipt_number = TRY(row.get_text(1));
  payment.student_id = TRY(row.get_text(2));
  payment.student_name = TRY(row.get_text(3));
  payment.amount_cents = TRY(row.get_int64(4));
  payment.allocated_cents = TRY(row.get_int64(5));
  payment.payment_method = TRY(row.get_text(6));
  payment.reference = TRY(row.get_text(7));
  payment.status = TRY(row.get_text(8));
  payment.created_at = TRY(row.get_text(9));
  payment.received_by_name = TRY(row.get_text(10));
  payment.version = TRY(row.get_int64(11));
  return payment;
}

}  // namespace

Result<std::optional<EducationPaymentRecord>> db_education_get_payment(db::Database& database,
                                                                       std::string_view payment_id) {
  auto guard = TRY(database.conn());
  auto payment = TRY(db::query_optional_row(
      *guard,
      "SELECT p.id,p.receipt_number,p.student_id,s.full_name,p.amount_cents,p.allocated_cents,p.payment_method,"
      "COALESCE(p.reference,''),p.status,p.created_at,p.received_by_name,p.version "
      "FROM education_payments p JOIN education_students s ON s.id=p.student_id WHERE p.id=?1",
      {payment_id}, read_payment_record_row));
  if (!payment) return payment;
  // Identifiers made in one millisecond do not sort in posting order; the
  // row order of the allocation table does.
  payment->allocations = TRY(db::query_rows(*guard,
                                            "SELECT a.charge_id,c.description,a.amount_cents "
                                            "FROM education_payment_allocations a "
                                            "JOIN education_charges c ON c.id=a.charge_id "
                                            "WHERE a.payment_id=?1 ORDER BY a.rowid",
                                            {payment_id}, read_payment_allocation_line_row));
  return payment;
}

Result<std::vector<EducationPaymentSummary>> db_education_list_payments(db::Database& database,
                                                                        const std::optional<std::string>& search,
                                                                        const std::optional<std::string>& status,
                                                                        std::int64_t limit) {
  const std::int64_t rows = std::clamp<std::int64_t>(limit, 1, 100);
  const std::string search_text(db::trim_unicode(search.value_or("")));
  const std::string status_text(db::trim_unicode(status.value_or("")));
  const std::string pattern = "%" + search_text + "%";
  auto guard = TRY(database.conn());
  return db::query_rows(*guard,
                        "SELECT p.id,p.receipt_number,p.student_id,s.full_name,p.amount_cents,p.allocated_cents,"
                        "p.payment_method,p.status,p.created_at,p.version "
                        "FROM education_payments p JOIN education_students s ON s.id=p.student_id "
                        "WHERE (?1='' OR p.status=?1) "
                        "AND (?2='' OR p.receipt_number LIKE ?3 COLLATE NOCASE OR s.full_name LIKE ?3 COLLATE NOCASE) "
                        "ORDER BY p.created_at DESC,p.id DESC LIMIT ?4",
                        {status_text, search_text, pattern, rows}, read_payment_summary_row);
}

}  // namespace pos::education
