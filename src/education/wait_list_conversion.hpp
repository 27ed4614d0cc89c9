// Turning an open wait-list entry into an enrolment on the entry's terms.
#pragma once

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/wait_list_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Operation kind "waitlist.convert". The enrolment starts on the entry's
// preferred date with its billing mode, fee and discount; the group's status,
// capacity and dates are checked as for a direct enrolment. The student
// becomes "trial_booked" or "enrolled" whatever the pipeline stage was. The
// entry is closed "converted" under `expected_version`; a failure anywhere
// rolls back the enrolment, its charge and the pipeline together.
Result<EducationEnrollmentResult> db_education_convert_waitlist(db::Database& database,
                                                                const EducationWaitlistConvertInput& input,
                                                                const WriteContext& context);

}  // namespace pos::education
