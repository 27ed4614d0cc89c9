// Payments: posting one over a student's (or a family's) open charges with
// the year's next receipt number, and reversing one.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/money_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Operation kind "payment.post"; the result is stored and a replay answers it
// unchanged. Every field check runs before the lock; the receipt number is
// taken inside the transaction, so a refused posting uses none.
Result<EducationPaymentResult> db_education_post_payment(db::Database& database, const EducationPaymentInput& input,
                                                         const WriteContext& context);

// Operation kind "payment.reverse"; answers the payment's new version. Each
// charge the payment paid has its share taken back and its status worked out
// again; the payment keeps its receipt number and allocation rows.
Result<std::int64_t> db_education_reverse_payment(db::Database& database, const EducationReversePaymentInput& input,
                                                  const WriteContext& context);

}  // namespace pos::education
