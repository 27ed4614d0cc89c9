// Row readers of payments: the list row, the statement line, the allocation
// lines of one payment, and the allocations a reversal takes back. Each
// copies its columns unchanged, column i into field i.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "education/money_records.hpp"

namespace pos::education {

// id, receipt_number, student_id, student name, amount, allocated, method,
// status, created_at, version.
Result<EducationPaymentSummary> read_payment_summary_row(const db::Row& row);

// payment_id, receipt_number, student_id, student name, amount, allocated,
// method, status, created_at.
Result<EducationStatementPayment> read_statement_payment_row(const db::Row& row);

// charge id, the charge's description, the allocated amount.
Result<EducationPaymentAllocationLine> read_payment_allocation_line_row(const db::Row& row);

// What one allocation put on its charge.
struct PaymentAllocationShare {
  std::string charge_id;
  std::int64_t amount_cents = 0;
};
// charge_id, amount_cents.
Result<PaymentAllocationShare> read_payment_allocation_row(const db::Row& row);

}  // namespace pos::education
