#include "education/session_store.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "db/statement.hpp"
#include "education/fingerprint.hpp"
#include "education/group_checks.hpp"
#include "education/identifiers.hpp"
#include "education/session_query.hpp"
#include "json/json.hpp"

namespace pos::education {
namespace {

constexpr std::array<std::string_view, 5> kSessionStatuses = {"scheduled", "held", "completed", "cancelled_center",
                                                              "cancelled_teacher"};

Result<std::string> checked_session_status(std::string_view status) {
  std::string trimmed = TRY(require_text_field(status, "Status", 40));
  if (std::ranges::find(kSessionStatuses, trimmed) == kSessionStatuses.end())
    return refuse("Unsupported session status");
  return trimmed;
}

// The edit's values after the checks that need no database.
struct CheckedEdit {
  std::string status;
  std::string teacher_name;
  std::string room;
  std::string session_date;  // written back as YYYY-MM-DD
  std::string reason;
};

Result<CheckedEdit> check_edit(const EducationSessionUpdateInput& input) {
  CheckedEdit edit;
  edit.status = TRY(checked_session_status(input.status));
  edit.teacher_name = TRY(limit_text_field(input.teacher_name, "Teacher name", 160));
  edit.room = TRY(limit_text_field(input.room, "Room", 100));
  edit.session_date = format_iso_date(TRY(parse_date_field(input.session_date, "Session date")));
  if (!is_clock_time(input.start_time) || !is_clock_time(input.end_time) || !(input.end_time > input.start_time))
    return refuse("Session times are invalid");
  edit.reason = TRY(limit_text_field(input.cancellation_reason, "Cancellation reason", 500));
  if (is_cancelling_session_status(edit.status)) {
    if (edit.reason.empty()) return refuse("Cancellation reason is required");
  } else if (!edit.reason.empty()) {
    return refuse("Cancellation reason is only allowed when cancelling");
  }
  return edit;
}

struct StoredSession {
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::string session_date;
  std::string start_time;
  std::string end_time;
  std::string status;
  std::string cancellation_reason;
  std::int64_t version = 0;
};

Result<StoredSession> read_stored_session(const db::Row& row) {
  return StoredSession{TRY(row.get_optional_int64(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                       TRY(row.get_text(3)),           TRY(row.get_text(4)), TRY(row.get_text(5)),
                       TRY(row.get_text(6)),           TRY(row.get_text(7)), TRY(row.get_int64(8))};
}

bool is_own_session(const std::optional<std::int64_t>& session_teacher, const WriteContext& context) {
  return session_teacher && context.user_id && *session_teacher == *context.user_id;
}

Result<void> require_own_session(db::Connection& connection, std::string_view session_id, const WriteContext& context) {
  auto teacher = TRY(db::query_optional_row(connection, "SELECT teacher_user_id FROM education_sessions WHERE id=?1",
                                            {session_id}, db::read_optional_int64));
  if (!teacher || !is_own_session(*teacher, context)) return refuse("Teacher is not assigned to this session");
  return {};
}

json::Value optional_integer(const std::optional<std::int64_t>& value) {
  return value ? json::Value(*value) : json::Value();
}

}  // namespace

bool is_cancelling_session_status(std::string_view status) {
  return status == "cancelled_center" || status == "cancelled_teacher";
}

bool is_allowed_session_transition(std::string_view from, std::string_view to) {
  if (from == to) return true;
  if (from == "scheduled")
    return to == "held" || to == "completed" || to == "cancelled_center" || to == "cancelled_teacher";
  if (from == "held") return to == "completed";
  return false;
}

Result<EducationSessionUpdateResult> db_education_update_session(db::Database& db,
                                                                 const EducationSessionUpdateInput& input,
                                                                 const WriteContext& context, bool as_teacher) {
  const CheckedEdit edit = TRY(check_edit(input));
  const IdempotentRequest request{"session.update", input.idempotency_key, request_hash(input)};
  EducationSessionUpdateResult result;

  auto replay = [](db::Connection&, const std::string& stored) -> Result<EducationSessionUpdateResult> {
    auto read = read_session_update_result(stored);
    if (!read) return refuse("Stored session update result is invalid: " + read.error().message);
    return std::move(*read);
  };
  auto change = [&](WriteScope& scope) -> Result<WriteEffects> {
    db::Connection& connection = scope.connection;
    auto current = TRY(db::query_optional_row(
        connection,
        "SELECT teacher_user_id, teacher_name, room, session_date, start_time, end_time, status, "
        "COALESCE(cancellation_reason,''), version FROM education_sessions WHERE id=?1",
        {input.session_id}, read_stored_session));
    if (!current) return refuse("Session not found");

    if (as_teacher) {
      if (!is_own_session(current->teacher_user_id, context)) return refuse("Teacher is not assigned to this session");
      if (edit.status == "cancelled_center") return refuse("Teachers cannot cancel sessions on behalf of the center");
      const bool same_teacher = input.teacher_user_id && context.user_id && *input.teacher_user_id == *context.user_id;
      if (!same_teacher || edit.teacher_name != current->teacher_name || edit.room != current->room ||
          edit.session_date != current->session_date || input.start_time != current->start_time ||
          input.end_time != current->end_time)
        return refuse("Teachers cannot substitute, move room, or reschedule sessions");
    }
    if (!is_allowed_session_transition(current->status, edit.status))
      return refuse("Invalid session status transition");
    if (input.teacher_user_id) {
      auto found = TRY(db::query_optional_row(connection, "SELECT id FROM users WHERE id=?1 AND active=1",
                                              {*input.teacher_user_id}, db::read_int64));
      if (!found) return refuse("Teacher user not found");
    }
    result.schedule_changed = input.teacher_user_id != current->teacher_user_id ||
                              edit.teacher_name != current->teacher_name || edit.room != current->room ||
                              edit.session_date != current->session_date || input.start_time != current->start_time ||
                              input.end_time != current->end_time;

    auto clash = TRY(db::query_optional_row(
        connection,
        "SELECT id FROM education_sessions WHERE group_id=(SELECT group_id FROM education_sessions WHERE id=?1) "
        "AND session_date=?2 AND start_time=?3 AND id<>?1",
        {input.session_id, edit.session_date, input.start_time}, db::read_text));
    if (clash) return refuse("Another session already exists for this group at that date and start time");

    const bool cancelling = is_cancelling_session_status(edit.status);
    const std::string reason = cancelling ? edit.reason : std::string();
    const std::int64_t changed = TRY(db::conn_execute(
        connection,
        "UPDATE education_sessions SET teacher_user_id=?1, teacher_name=?2, room=?3, session_date=?4, "
        "start_time=?5, end_time=?6, status=?7, cancellation_reason=?8, updated_at=?9, version=version+1 "
        "WHERE id=?10 AND version=?11",
        {input.teacher_user_id, edit.teacher_name, edit.room, edit.session_date, input.start_time, input.end_time,
         edit.status, reason, scope.timestamp, input.session_id, input.expected_version}));
    TRY(require_one_row(changed, kSessionConflict));

    auto reloaded = TRY(load_session_summary(connection, input.session_id));
    if (!reloaded) return refuse("Session not found after update");
    result.session = std::move(*reloaded);
    result.cancelled = cancelling && edit.status != current->status;

    const std::string stored = write_education_result(result);
    const std::string details = json::to_text(json::Value::object({
        {"from_status", current->status},
        {"to_status", edit.status},
        {"schedule_changed", result.schedule_changed},
        {"cancellation_reason", reason},
        {"session_date", edit.session_date},
        {"start_time", input.start_time},
        {"end_time", input.end_time},
        {"room", edit.room},
        {"teacher_user_id", optional_integer(input.teacher_user_id)},
        {"teacher_name", edit.teacher_name},
    }));
    return WriteEffects{stored, education_audit("education.session.updated", scope.context, details,
                                                "education_session", input.session_id, stored)};
  };
  auto answer = [&](db::Connection&) -> Result<EducationSessionUpdateResult> { return result; };
  return run_education_write<EducationSessionUpdateResult>(db, context, request, replay, change, answer);
}

Result<std::int64_t> db_education_update_session_status(db::Database& db, const EducationSessionStatusInput& input,
                                                        const WriteContext& context, bool as_teacher) {
  const std::string to = TRY(checked_session_status(input.status));
  const IdempotentRequest request{"session.status", input.idempotency_key, request_hash(input)};
  std::int64_t version = 0;

  // An unreadable stored version answers 1.
  auto replay = [](db::Connection&, const std::string& stored) -> Result<std::int64_t> {
    auto value = json::parse_json_value_text(stored);
    const json::Value* member = value ? value->get("version") : nullptr;
    if (!member || !member->is_integer() || !member->get_i64()) return std::int64_t{1};
    return *member->get_i64();
  };
  auto change = [&](WriteScope& scope) -> Result<WriteEffects> {
    db::Connection& connection = scope.connection;
    if (as_teacher) {
      TRY(require_own_session(connection, input.session_id, context));
      if (to == "cancelled_center") return refuse("Teachers cannot cancel sessions on behalf of the center");
    }
    auto from = TRY(db::query_optional_row(connection, "SELECT status FROM education_sessions WHERE id=?1",
                                           {input.session_id}, db::read_text));
    if (!from) return refuse("Session not found");
    if (!is_allowed_session_transition(*from, to)) return refuse("Invalid session status transition");
    const std::int64_t changed = TRY(db::conn_execute(
        connection,
        "UPDATE education_sessions SET status=?1,updated_at=?2,version=version+1 WHERE id=?3 AND version=?4",
        {to, scope.timestamp, input.session_id, input.expected_version}));
    TRY(require_one_row(changed, kSessionConflict));
    version = TRY(db::query_row(connection, "SELECT version FROM education_sessions WHERE id=?1", {input.session_id},
                                db::read_int64));

    const std::string stored =
        json::to_text(json::Value::object({{"session_id", input.session_id}, {"version", version}}));
    const std::string details = json::to_text(json::Value::object({{"from", *from}, {"to", to}}));
    return WriteEffects{stored, education_audit("education.session.status_changed", scope.context, details,
                                                "education_session", input.session_id, stored)};
  };
  auto answer = [&](db::Connection&) -> Result<std::int64_t> { return version; };
  return run_education_write<std::int64_t>(db, context, request, replay, change, answer);
}

}  // namespace pos::education
