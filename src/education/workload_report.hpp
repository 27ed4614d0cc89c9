// Teaching load per teacher over a date range: groups, sessions held or
// planned, minutes, attendance marks expected and made, rooms used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/report_records.hpp"

namespace pos::education {

// Hours before the first ":", minutes after it (up to a second ":"), each a
// plain signed integer or 0: "09:30" 570, "9" 540, "10:30:59" 630.
std::int64_t minutes_of_day(std::string_view text);

// "user:<id>" when a user is linked; else "name:" and the trimmed name in
// full Unicode lower case when the name is not blank; else "unassigned".
std::string workload_teacher_key(std::optional<std::int64_t> user_id, std::string_view name);

// Sessions that count: dated in the range and not cancelled. Lines by
// sessions (most first), then lower-cased name, then key. With a teacher
// filter only that user's line can appear.
Result<TeacherReport> db_education_teacher_workload(const db::Database& database, std::string_view date_from,
                                                    std::string_view date_to,
                                                    std::optional<std::int64_t> teacher_user_id);

}  // namespace pos::education
