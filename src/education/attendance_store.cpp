#include "education/attendance_store.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {
namespace {

constexpr std::size_t kLargestBatch = 500;

constexpr std::array<std::string_view, 7> kAttendanceStatuses = {
    "unmarked", "present", "late", "absent", "excused", "makeup_required", "makeup_completed"};

constexpr std::string_view kEligibleSql =
    "SELECT 1 FROM education_sessions s JOIN education_enrollments e ON e.group_id=s.group_id "
    "AND e.status IN ('trial','active') AND e.start_date<=s.session_date "
    "AND (e.end_date IS NULL OR e.end_date>=s.session_date) "
    "WHERE s.id=?1 AND e.id=?2";

// Statuses are taken exactly as sent: " present" is not a mark.
Result<std::vector<std::string>> checked_notes(const EducationAttendanceBatchInput& input) {
  if (input.entries.empty() || input.entries.size() > kLargestBatch)
    return refuse("Attendance batch must contain 1 to 500 students");
  std::vector<std::string> notes;
  notes.reserve(input.entries.size());
  for (const EducationAttendanceInput& entry : input.entries) {
    if (std::ranges::find(kAttendanceStatuses, entry.status) == kAttendanceStatuses.end())
      return refuse("Unsupported attendance status");
    notes.push_back(TRY(limit_text_field(entry.notes, "Attendance notes", 500)));
  }
  return notes;
}

}  // namespace

Result<std::int64_t> db_education_save_attendance(db::Database& db, const EducationAttendanceBatchInput& input,
                                                  const WriteContext& context, bool as_teacher) {
  const std::vector<std::string> notes = TRY(checked_notes(input));
  const IdempotentRequest request{"attendance.save", input.idempotency_key, request_hash(input)};
  const auto saved = static_cast<std::int64_t>(input.entries.size());

  // An unreadable stored count answers 0.
  auto replay = [](db::Connection&, const std::string& stored) -> Result<std::int64_t> {
    auto value = json::parse_json_value_text(stored);
    const json::Value* member = value ? value->get("saved") : nullptr;
    if (!member || !member->is_integer() || !member->get_i64()) return std::int64_t{0};
    return *member->get_i64();
  };
  auto change = [&](WriteScope& scope) -> Result<WriteEffects> {
    db::Connection& connection = scope.connection;
    if (as_teacher) {
      auto teacher =
          TRY(db::query_optional_row(connection, "SELECT teacher_user_id FROM education_sessions WHERE id=?1",
                                     {input.session_id}, db::read_optional_int64));
      if (!teacher || !*teacher || !context.user_id || **teacher != *context.user_id)
        return refuse("Teacher is not assigned to this session");
    }
    // The session's version serialises registers: whoever saves second with
    // the version both read is refused.
    const std::int64_t claimed =
        TRY(db::conn_execute(connection,
                             "UPDATE education_sessions SET version=version+1,updated_at=?1 WHERE id=?2 AND version=?3 "
                             "AND status NOT IN ('cancelled_center','cancelled_teacher')",
                             {scope.timestamp, input.session_id, input.session_expected_version}));
    TRY(require_one_row(claimed, kSessionConflict));

    for (std::size_t i = 0; i < input.entries.size(); ++i) {
      const EducationAttendanceInput& entry = input.entries[i];
      auto eligible = TRY(
          db::query_optional_row(connection, kEligibleSql, {input.session_id, entry.enrollment_id}, db::read_int64));
      if (!eligible) return refuse("Attendance enrollment is not active for this session");
      if (entry.expected_version) {
        const std::int64_t changed = TRY(db::conn_execute(
            connection,
            "UPDATE education_attendance SET status=?1,notes=?2,marked_by_user_id=?3,marked_by_name=?4,"
            "marked_at=?5,updated_at=?5,version=version+1 "
            "WHERE session_id=?6 AND enrollment_id=?7 AND version=?8",
            {entry.status, notes[i], context.user_id, context.user_name, scope.timestamp, input.session_id,
             entry.enrollment_id, *entry.expected_version}));
        TRY(require_one_row(changed, kAttendanceConflict));
      } else {
        TRY(db::conn_execute(
            connection,
            "INSERT INTO education_attendance(id,session_id,enrollment_id,status,notes,marked_by_user_id,"
            "marked_by_name,marked_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?8)",
            {new_prefixed_id("edu-attendance"), input.session_id, entry.enrollment_id, entry.status, notes[i],
             context.user_id, context.user_name, scope.timestamp}));
      }
    }
    const std::string stored = json::to_text(json::Value::object({{"saved", saved}}));
    return WriteEffects{stored, education_audit("education.attendance.saved", scope.context, stored,
                                                "education_session", input.session_id, stored)};
  };
  auto answer = [&](db::Connection&) -> Result<std::int64_t> { return saved; };
  return run_education_write<std::int64_t>(db, context, request, replay, change, answer);
}

}  // namespace pos::education
