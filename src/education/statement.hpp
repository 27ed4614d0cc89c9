// What a student, or the whole family around the student's primary
// guardian, has been billed, has paid and still owes. "Family" is every
// student linked by any link to that guardian. Both only read.
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/statement_records.hpp"

namespace pos::education {

// The requested student is always covered, archived or not; with
// `include_family` and a primary guardian, so are the guardian's students
// that are not archived (by name, ASCII case folded, then id). The lists
// show the 400 latest charges (by due date) and payments; the three totals
// are summed over every row of the covered students, listed or not.
// "Student not found" for an unknown id; `as_of_date` is the UTC date of `now`.
Result<EducationFamilyStatement> db_education_get_account_statement(const db::Database& database,
                                                                    std::string_view student_id, bool include_family,
                                                                    std::chrono::system_clock::time_point now);

// The primary guardian's students (every status, by id, at most 200; the
// one student when there is no primary guardian) and, student by student,
// their open charges then their partly paid ones, with the total balance.
Result<GuardianStatement> db_education_list_family_open_charges(const db::Database& database,
                                                                std::string_view student_id);

}  // namespace pos::education
