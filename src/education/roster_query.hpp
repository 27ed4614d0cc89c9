// The register of one session: every enrolment expected there, with its mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/attendance_records.hpp"

namespace pos::education {

// The trial and active enrolments of the session's group that run on the
// session's date, by student name (ASCII case ignored) and id, at most 500;
// "unmarked" without a version where no mark exists. Empty when the session is
// unknown or, with a teacher filter, taught by someone else.
Result<std::vector<EducationRosterEntry>> db_education_get_roster(const db::Database& db, std::string_view session_id,
                                                                  std::optional<std::int64_t> teacher_user_id);

}  // namespace pos::education
