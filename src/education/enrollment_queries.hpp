// Enrolments as lists, the group detail and the student detail read them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "education/enrollment_records.hpp"

namespace pos::education {

// Each filter is trimmed; absent or empty matches every row, otherwise the
// column must equal it exactly. Most recently changed first (ties by id,
// descending), at most 500. Runs inside whatever the caller holds.
Result<std::vector<EducationEnrollmentRecord>> query_enrollments(db::Connection& connection,
                                                                 const std::optional<std::string>& student_id,
                                                                 const std::optional<std::string>& group_id,
                                                                 const std::optional<std::string>& status);

Result<std::vector<EducationEnrollmentRecord>> db_education_list_enrollments(
    db::Database& database, const std::optional<std::string>& student_id, const std::optional<std::string>& group_id,
    const std::optional<std::string>& status);

}  // namespace pos::education
