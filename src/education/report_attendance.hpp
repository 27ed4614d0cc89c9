// The centre-wide attendance figures of a date range: marks expected and
// recorded and the attendance rate in basis points.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/report_records.hpp"

namespace pos::education {

// Counting sessions: dated in the range, not cancelled. Rate =
// (present + late) x 10000 div expected, 0 when nothing is expected; it can
// pass 10000 when marks exist for students no longer expected.
Result<EducationAttendanceReport> db_education_attendance_report(const db::Database& database,
                                                                 std::string_view date_from,
                                                                 std::string_view date_to);

}  // namespace pos::education
