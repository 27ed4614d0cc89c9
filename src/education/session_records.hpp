// The records of dated class sessions: what the screens send to edit one or
// change its status (the session summary and the edit's answer are results,
// kept with the other stored results).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "education/education_results.hpp"
#include "json/json.hpp"

namespace pos::education {

// The full edit of one session: every editable value as the caller last read
// it, changed where the user changed it.
struct EducationSessionUpdateInput {
  std::string session_id;
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::string session_date;
  std::string start_time;
  std::string end_time;
  std::string status;
  std::string cancellation_reason;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
};
POS_RECORD(EducationSessionUpdateInput, "EducationSessionUpdateInput",
           field("session_id", &EducationSessionUpdateInput::session_id, required),
           field("teacher_user_id", &EducationSessionUpdateInput::teacher_user_id, optional),
           field("teacher_name", &EducationSessionUpdateInput::teacher_name, default_value),
           field("room", &EducationSessionUpdateInput::room, default_value),
           field("session_date", &EducationSessionUpdateInput::session_date, required),
           field("start_time", &EducationSessionUpdateInput::start_time, required),
           field("end_time", &EducationSessionUpdateInput::end_time, required),
           field("status", &EducationSessionUpdateInput::status, required),
           field("cancellation_reason", &EducationSessionUpdateInput::cancellation_reason, default_value),
           field("expected_version", &EducationSessionUpdateInput::expected_version, required),
           field("idempotency_key", &EducationSessionUpdateInput::idempotency_key, required));

struct EducationSessionStatusInput {
  std::string session_id;
  std::string status;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
};
POS_RECORD(EducationSessionStatusInput, "EducationSessionStatusInput",
           field("session_id", &EducationSessionStatusInput::session_id, required),
           field("status", &EducationSessionStatusInput::status, required),
           field("expected_version", &EducationSessionStatusInput::expected_version, required),
           field("idempotency_key", &EducationSessionStatusInput::idempotency_key, required));

// One past mark of a student, for the student's detail.
struct EducationRecentAttendance {
  std::string session_id;
  std::string session_date;
  std::string group_name;
  std::string start_time;
  std::string status;
};
POS_RECORD(EducationRecentAttendance, "EducationRecentAttendance",
           field("session_id", &EducationRecentAttendance::session_id, required),
           field("session_date", &EducationRecentAttendance::session_date, required),
           field("group_name", &EducationRecentAttendance::group_name, required),
           field("start_time", &EducationRecentAttendance::start_time, required),
           field("status", &EducationRecentAttendance::status, required));

}  // namespace pos::education
