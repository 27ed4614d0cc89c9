// The fee desk's payment reads: the latest payments, and one payment with the
// charges it paid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/money_records.hpp"

namespace pos::education {

// The payment with its allocation lines in the order they were posted, or
// none when there is no such payment. A reversed payment still lists them.
Result<std::optional<EducationPaymentRecord>> db_education_get_payment(db::Database& database,
                                                                       std::string_view payment_id);

// The newest payments first (then id, descending), at most `limit` (brought
// into 1..100). `status` matches exactly after trimming; `search` matches the
// receipt number or the student's name, ASCII case ignored.
Result<std::vector<EducationPaymentSummary>> db_education_list_payments(db::Database& database,
                                                                        const std::optional<std::string>& search,
                                                                        const std::optional<std::string>& status,
                                                                        std::int64_t limit);

}  // namespace pos::education
