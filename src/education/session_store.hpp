// The writes of one dated session: the full edit (substitute teacher, room,
// date, times, status and reason at once) and the status-only change. A
// teacher acting on their own session may only change its status.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/session_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// "cancelled_center" and "cancelled_teacher".
bool is_cancelling_session_status(std::string_view status);

// Any status to itself; scheduled -> held, completed, cancelled_center,
// cancelled_teacher; held -> completed. Exact, case-sensitive.
bool is_allowed_session_transition(std::string_view from, std::string_view to);

// `as_teacher`: the actor (context.user_id) signed in with the teacher role.
Result<EducationSessionUpdateResult> db_education_update_session(db::Database& db,
                                                                 const EducationSessionUpdateInput& input,
                                                                 const WriteContext& context, bool as_teacher);

// Answers the session's new version.
Result<std::int64_t> db_education_update_session_status(db::Database& db, const EducationSessionStatusInput& input,
                                                        const WriteContext& context, bool as_teacher);

}  // namespace pos::education
