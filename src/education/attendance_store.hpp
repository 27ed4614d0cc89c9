// Saving the register of one session: every mark of the batch, or none.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/attendance_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Claims the session at the version the caller read (a cancelled session takes
// no marks), then inserts or version-updates one mark per entry for enrolments
// expected at the session. `as_teacher`: the actor must teach the session.
// Answers the number of entries saved.
Result<std::int64_t> db_education_save_attendance(db::Database& db, const EducationAttendanceBatchInput& input,
                                                  const WriteContext& context, bool as_teacher);

}  // namespace pos::education
