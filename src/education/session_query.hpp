// Reading sessions: every session list shares one select list, so a session
// looks the same in the day view, the group detail and an edit's answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "education/session_records.hpp"

namespace pos::education {

// The session with this id, or none; on the caller's connection.
Result<std::optional<EducationSessionSummary>> load_session_summary(db::Connection& connection,
                                                                    std::string_view session_id);

// The sessions of a group dated `from_date` or later, by date, start time and
// id, at most 40.
Result<std::vector<EducationSessionSummary>> query_upcoming_sessions(db::Connection& connection,
                                                                     std::string_view group_id,
                                                                     std::string_view from_date);

// The sessions of one day (every status), optionally of one teacher account,
// by start time, group name (ASCII case ignored) and id, at most 300.
Result<std::vector<EducationSessionSummary>> db_education_list_sessions(const db::Database& db, std::string_view date,
                                                                        std::optional<std::int64_t> teacher_user_id);

}  // namespace pos::education
