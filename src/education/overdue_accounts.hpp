// The students who owe money past its due date, oldest debt first, paged by
// a cursor over (earliest overdue due date, student id). A charge is overdue
// when it is open or partly paid and fell due before today's UTC date.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/money_records.hpp"

namespace pos::education {

// The search (trimmed; % and _ keep their pattern meaning) matches the
// student's name or number; the limit is brought into 1-100; the totals
// ignore the cursor. The next page is asked for by passing the answered
// cursor back as `before_due_date` / `before_id` (it moves forward in time).
Result<EducationAccountPage> db_education_list_overdue_accounts(const db::Database& database,
                                                                const std::optional<std::string>& search,
                                                                const std::optional<std::string>& before_due_date,
                                                                const std::optional<std::string>& before_id,
                                                                std::int64_t limit,
                                                                std::chrono::system_clock::time_point now);

}  // namespace pos::education
