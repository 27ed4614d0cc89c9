// The row check of the student import, shared by the preview (which only
// reads) and the commit (which runs it again inside its write transaction).
// Each row is checked against the database and against what the rows before
// it in the same file will create, so a file can neither overfill a group
// nor trip over its own rows.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "education/money_records.hpp"
#include "education/student_import_records.hpp"

namespace pos::education {

// One checked row per input row, in order. More than 500 rows fail at once;
// findings about a row are reported in it, never as a failure; a database
// error ends the whole check.
Result<std::vector<EducationImportPreviewRow>> check_import_rows(db::Connection& connection,
                                                                 const std::vector<EducationImportCommitRow>& rows);

// The rows with their counts by status and by plan.
EducationImportPreview summarize_import_preview(std::vector<EducationImportPreviewRow> rows);

// Parses the text (no lock), then checks the rows under the connection
// lock. Writes nothing.
Result<EducationImportPreview> db_education_preview_import(const db::Database& database, std::string_view csv_text);

}  // namespace pos::education
