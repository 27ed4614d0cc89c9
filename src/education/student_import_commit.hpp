// The commit of a previewed student import: the rows checked again inside
// one write transaction, refused whole when any row is in error, then
// carried out in row order (students, primary guardians, enrolments, opening
// balances) with one batch row, one stored result and one audit row.
#pragma once

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/money_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Idempotency kind "students.import". The opening balances fall due on the
// local calendar day of `context.now`.
Result<EducationImportCommitResult> db_education_commit_import(db::Database& database,
                                                               const EducationImportCommitInput& input,
                                                               const WriteContext& context);

}  // namespace pos::education
