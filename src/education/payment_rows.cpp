#include "education/payment_rows.hpp"

#include "db/row_reading.hpp"

namespace pos::education {

Result<EducationPaymentSummary> read_payment_summary_row(const db::Row& row) {
  return db::read_record_row<EducationPaymentSummary>(row);
}

Result<EducationStatementPayment> read_statement_payment_row(const db::Row& row) {
  return db::read_record_row<EducationStatementPayment>(row);
}

Result<EducationPaymentAllocationLine> read_payment_allocation_line_row(const db::Row& row) {
  return db::read_record_row<EducationPaymentAllocationLine>(row);
}

Result<PaymentAllocationShare> read_payment_allocation_row(const db::Row& row) {
  return PaymentAllocationShare{TRY(row.get_text(0)), TRY(row.get_int64(1))};
}

}  // namespace pos::education
