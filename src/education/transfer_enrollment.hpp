// Moving a student's enrolment to another group in one step: the current
// enrolment is completed on the transfer date and a new one opens that day.
#pragma once

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/transfer_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Operation kind "enrollment.transfer". The closing of the source, the new
// enrolment, the student's pipeline, the first charge, the stored result and
// the audit row commit together; any failure leaves the source open. The
// source keeps its billing fields and charges.
Result<EducationTransferEnrollmentResult> db_education_transfer_enrollment(
    db::Database& database, const EducationTransferEnrollmentInput& input, const WriteContext& context);

}  // namespace pos::education
