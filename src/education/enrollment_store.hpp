// Enrolments: creating one (with its first charge when billed up front) and
// moving it through its statuses.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/enrollment_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Same status always; trial → active; active ⇄ paused; any open status →
// completed or cancelled; nothing out of completed or cancelled.
bool is_allowed_enrollment_transition(std::string_view from, std::string_view to);

// Operation kind "enrollment.create"; a replay answers the stored result.
Result<EducationEnrollmentResult> db_education_create_enrollment(db::Database& database,
                                                                 const EducationEnrollmentInput& input,
                                                                 const WriteContext& context);

// Operation kind "enrollment.status"; answers the enrolment's new version.
// Touches nothing but the status: a paused enrolment keeps its seat, so
// re-activating it checks no capacity.
Result<std::int64_t> db_education_update_enrollment_status(db::Database& database,
                                                           const EducationEnrollmentStatusInput& input,
                                                           const WriteContext& context);

}  // namespace pos::education
