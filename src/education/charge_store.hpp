// Fee charges: creating one by hand, voiding one, the searchable charge list
// and one student's charges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/money_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Operation kind "charge.create"; stores {"charge_id"}. A replay answers the
// charge as it is now (with any payment applied since).
Result<EducationChargeRecord> db_education_create_charge(db::Database& database,
                                                         const EducationCreateChargeInput& input,
                                                         const WriteContext& context);

// Operation kind "charge.void"; answers the charge's new version. Only an
// open charge with nothing paid on it can be voided.
Result<std::int64_t> db_education_void_charge(db::Database& database, const EducationVoidChargeInput& input,
                                              const WriteContext& context);

// One page of charges, oldest due date first, after the cursor (due date,
// id). The status filter narrows the page and `total_matching`; the open
// balance total ignores it. Page size brought into 1..100.
Result<EducationChargePage> db_education_list_charges(db::Database& database,
                                                      const std::optional<std::string>& search,
                                                      const std::optional<std::string>& status,
                                                      const std::optional<std::string>& cursor_due_date,
                                                      const std::optional<std::string>& cursor_id,
                                                      std::int64_t page_size);

// One student's charges (at most 200, oldest due date first); no status
// lists every status.
Result<std::vector<EducationChargeRecord>> db_education_list_student_charges(
    db::Database& database, std::string_view student_id, const std::optional<std::string>& status);

}  // namespace pos::education
