// The shared selects and row readers of students and guardians: one student
// query serves the single read, the writers' read-back and the list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"
#include "education/guardian_records.hpp"
#include "education/student_records.hpp"

namespace pos::education {

// The nineteen columns of a student record, from `education_students` s with
// its primary guardian g (left joins); callers append their WHERE / ORDER.
extern const std::string_view kStudentSelect;

// Columns 0-13 texts, 14-15 integers, 16-17 texts, 18 integer.
Result<EducationStudentRecord> read_student_row(const db::Row& row);

// id, full_name, relationship, phone, whatsapp_phone, email, is_primary.
Result<EducationGuardianRecord> read_guardian_row(const db::Row& row);

// The student by id, or none.
Result<std::optional<EducationStudentRecord>> query_student(db::Connection& connection, std::string_view student_id);

// The guardian as linked to the student, or none when either is missing or
// they are not linked.
Result<std::optional<EducationGuardianRecord>> query_student_guardian(db::Connection& connection,
                                                                      std::string_view student_id,
                                                                      std::string_view guardian_id);

// Every guardian of the student: the primary first, then by name (ASCII case
// folded), then by id.
Result<std::vector<EducationGuardianRecord>> query_student_guardians(db::Connection& connection,
                                                                     std::string_view student_id);

}  // namespace pos::education
