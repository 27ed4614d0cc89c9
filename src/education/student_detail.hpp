// The one-screen view of a student: the record with guardians, enrolments,
// recent attendance, charges and recent payments, read in one hold of the
// connection so the six parts show one state.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/enrollment_records.hpp"
#include "education/guardian_records.hpp"
#include "education/money_records.hpp"
#include "education/session_records.hpp"
#include "education/student_records.hpp"
#include "json/json.hpp"

namespace pos::education {

struct EducationStudentDetail {
  EducationStudentRecord student;
  std::vector<EducationGuardianRecord> guardians;
  std::vector<EducationEnrollmentRecord> enrollments;
  std::vector<EducationRecentAttendance> recent_attendance;
  std::vector<EducationChargeRecord> recent_charges;
  std::vector<EducationPaymentSummary> recent_payments;
};
POS_RECORD(EducationStudentDetail, "EducationStudentDetail",
           field("student", &EducationStudentDetail::student, required),
           field("guardians", &EducationStudentDetail::guardians, required),
           field("enrollments", &EducationStudentDetail::enrollments, required),
           field("recent_attendance", &EducationStudentDetail::recent_attendance, required),
           field("recent_charges", &EducationStudentDetail::recent_charges, required),
           field("recent_payments", &EducationStudentDetail::recent_payments, required));

// None for an unknown id. Guardians of every status (primary first, then by
// name, ASCII case folded, then id); enrolments of every status as the
// enrolment list gives them; the 30 latest marks other than "unmarked"; the
// 200 earliest-due charges of every status; the 20 latest payments, posted
// or reversed.
Result<std::optional<EducationStudentDetail>> db_education_get_student_detail(const db::Database& database,
                                                                              std::string_view student_id);

}  // namespace pos::education
