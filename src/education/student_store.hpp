// Students: creation (optionally with the primary guardian), detail edits,
// the administrative status and the sales pipeline, the single read and the
// paged list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/student_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// "active", "paused", "completed", "archived".
bool is_student_status(std::string_view status);
// "lead", "trial_booked", "trial_attended", "enrolled", "waitlisted", "lost".
bool is_pipeline_status(std::string_view status);
// Keeping the same value is always allowed.
bool is_allowed_student_transition(std::string_view from, std::string_view to);
bool is_allowed_pipeline_transition(std::string_view from, std::string_view to);

// "STU-" and the number zero-padded to at least six digits.
std::string format_student_number(std::int64_t number);

Result<EducationStudentRecord> db_education_create_student(db::Database& database, const EducationStudentInput& input,
                                                           const WriteContext& context);
// No idempotency key; refuses an archived student with the conflict code.
Result<EducationStudentRecord> db_education_update_student(db::Database& database,
                                                           const EducationStudentUpdateInput& input,
                                                           const WriteContext& context);
Result<EducationStudentRecord> db_education_update_student_status(db::Database& database,
                                                                  const EducationStudentStatusInput& input,
                                                                  const WriteContext& context);
Result<EducationStudentRecord> db_education_update_student_pipeline(db::Database& database,
                                                                    const EducationStudentPipelineInput& input,
                                                                    const WriteContext& context);

Result<std::optional<EducationStudentRecord>> db_education_get_student(db::Database& database,
                                                                       std::string_view student_id);

// A keyset page, newest `updated_at` first (ties by higher id). The limit is
// brought into 1-100; filters are trimmed and an empty one matches all; the
// search matches name, number or phone with the user's % and _ kept as
// wildcards; the total ignores the cursor.
Result<EducationStudentPage> db_education_list_students(db::Database& database, std::string_view query,
                                                        std::string_view status, std::string_view pipeline_status,
                                                        const std::optional<std::string>& before_updated_at,
                                                        const std::optional<std::string>& before_id,
                                                        std::int64_t limit);

}  // namespace pos::education
