// The records of a session's register: the marks a save sends and the roster
// lines the register screen shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::education {

// One student's mark. No expected version: the student has no mark yet and one
// is created; a version: the stored mark of that version is changed.
struct EducationAttendanceInput {
  std::string enrollment_id;
  std::string status;
  std::string notes;
  std::optional<std::int64_t> expected_version;
};
POS_RECORD(EducationAttendanceInput, "EducationAttendanceInput",
           field("enrollment_id", &EducationAttendanceInput::enrollment_id, required),
           field("status", &EducationAttendanceInput::status, required),
           field("notes", &EducationAttendanceInput::notes, default_value),
           field("expected_version", &EducationAttendanceInput::expected_version, optional));

struct EducationAttendanceBatchInput {
  std::string session_id;
  std::int64_t session_expected_version = 0;
  std::vector<EducationAttendanceInput> entries;
  std::string idempotency_key;
};
POS_RECORD(EducationAttendanceBatchInput, "EducationAttendanceBatchInput",
           field("session_id", &EducationAttendanceBatchInput::session_id, required),
           field("session_expected_version", &EducationAttendanceBatchInput::session_expected_version, required),
           field("entries", &EducationAttendanceBatchInput::entries, required),
           field("idempotency_key", &EducationAttendanceBatchInput::idempotency_key, required));

// One expected student of a session with the mark given so far.
struct EducationRosterEntry {
  std::string enrollment_id;
  std::string student_id;
  std::string student_number;
  std::string student_name;
  std::string attendance_status;
  std::optional<std::int64_t> attendance_version;
  std::string notes;
};
POS_RECORD(EducationRosterEntry, "EducationRosterEntry",
           field("enrollment_id", &EducationRosterEntry::enrollment_id, required),
           field("student_id", &EducationRosterEntry::student_id, required),
           field("student_number", &EducationRosterEntry::student_number, required),
           field("student_name", &EducationRosterEntry::student_name, required),
           field("attendance_status", &EducationRosterEntry::attendance_status, required),
           field("attendance_version", &EducationRosterEntry::attendance_version, optional),
           field("notes", &EducationRosterEntry::notes, required));

}  // namespace pos::education
