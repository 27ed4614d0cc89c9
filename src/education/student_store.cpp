#include "education/student_store.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/education_rows.hpp"
#include "education/fingerprint.hpp"
#include "education/guardian_store.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

constexpr std::array<std::string_view, 4> kStudentStatuses = {"active", "paused", "completed", "archived"};
constexpr std::array<std::string_view, 6> kPipelineStatuses = {"lead",     "trial_booked", "trial_attended",
                                                               "enrolled", "waitlisted",   "lost"};

struct Transition {
  std::string_view from;
  std::string_view to;
};
constexpr Transition kStudentTransitions[] = {
    {"active", "paused"},      {"active", "completed"}, {"active", "archived"}, {"paused", "active"},
    {"paused", "completed"},   {"paused", "archived"},  {"completed", "archived"},
};
constexpr Transition kPipelineTransitions[] = {
    {"lead", "trial_booked"},         {"lead", "trial_attended"},       {"lead", "enrolled"},
    {"lead", "waitlisted"},           {"lead", "lost"},                 {"trial_booked", "trial_attended"},
    {"trial_booked", "enrolled"},     {"trial_booked", "waitlisted"},   {"trial_booked", "lost"},
    {"trial_attended", "enrolled"},   {"trial_attended", "waitlisted"}, {"trial_attended", "lost"},
    {"enrolled", "waitlisted"},       {"enrolled", "lost"},             {"waitlisted", "trial_booked"},
    {"waitlisted", "enrolled"},       {"waitlisted", "lost"},           {"lost", "lead"},
};

template <std::size_t N>
bool allowed(const Transition (&table)[N], std::string_view from, std::string_view to) {
  if (from == to) return true;
  return std::any_of(std::begin(table), std::end(table),
                     [&](const Transition& t) { return t.from == from && t.to == to; });
}

// The seven detail texts shared by creation and the detail edit.
struct CheckedDetails {
  std::string full_name, birth_date, institution, education_level, stream, phone, notes;
};

// Name, level, birth date, institution, stream, phone, notes: the order the
// screens expect the first failure in.
Result<CheckedDetails> check_details(std::string_view full_name, std::string_view education_level,
                                     std::string_view birth_date, std::string_view institution,
                                     std::string_view stream, std::string_view phone, std::string_view notes) {
  CheckedDetails out;
  out.full_name = TRY(require_text_field(full_name, "Student name", 160));
  out.education_level = TRY(require_text_field(education_level, "Education level", 100));
  out.birth_date = TRY(limit_text_field(birth_date, "Birth date", 10));
  if (!out.birth_date.empty()) TRY(parse_date_field(out.birth_date, "Birth date"));
  out.institution = TRY(limit_text_field(institution, "Institution", 160));
  out.stream = TRY(limit_text_field(stream, "Stream", 100));
  out.phone = TRY(limit_text_field(phone, "Phone", 40));
  out.notes = TRY(limit_text_field(notes, "Notes", 2000));
  return out;
}

// A full-record replay: the student named by the stored result, as it is now.
Result<EducationStudentRecord> replay_student(db::Connection& connection, const std::string& stored,
                                              std::string_view invalid_message) {
  auto id = read_stored_text_member(stored, "student_id");
  if (!id) return refuse(invalid_message);
  auto record = TRY(query_student(connection, *id));
  if (!record) return refuse("Stored student no longer exists");
  return std::move(*record);
}

AnswerStep<EducationStudentRecord> read_back(const std::string& student_id, std::string_view failure) {
  return [&student_id, failure](db::Connection& connection) -> Result<EducationStudentRecord> {
    auto record = TRY(query_student(connection, student_id));
    if (!record) return refuse(failure);
    return std::move(*record);
  };
}

std::string student_id_result(const std::string& student_id) {
  return json::to_text(json::Value::object({{"student_id", student_id}}));
}

std::string from_to(const std::string& from, const std::string& to) {
  return json::to_text(json::Value::object({{"from", from}, {"to", to}}));
}

}  // namespace

bool is_student_status(std::string_view status) {
  return std::find(kStudentStatuses.begin(), kStudentStatuses.end(), status) != kStudentStatuses.end();
}
bool is_pipeline_status(std::string_view status) {
  return std::find(kPipelineStatuses.begin(), kPipelineStatuses.end(), status) != kPipelineStatuses.end();
}
bool is_allowed_student_transition(std::string_view from, std::string_view to) {
  return allowed(kStudentTransitions, from, to);
}
bool is_allowed_pipeline_transition(std::string_view from, std::string_view to) {
  return allowed(kPipelineTransitions, from, to);
}

std::string format_student_number(std::int64_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "STU-%06lld", static_cast<long long>(number));
  return text;
}

Result<EducationStudentRecord> db_education_create_student(db::Database& database, const EducationStudentInput& input,
                                                           const WriteContext& context) {
  const CheckedDetails details = TRY(check_details(input.full_name, input.education_level, input.birth_date,
                                                   input.institution, input.stream, input.phone, input.notes));
  const std::string source = TRY(limit_text_field(input.source, "Source", 120));
  const std::string pipeline = TRY(require_text_field(input.pipeline_status, "Pipeline status", 40));
  if (!is_pipeline_status(pipeline)) return refuse("Unsupported pipeline status");
  const IdempotentRequest request{"student.create", input.idempotency_key, request_hash(input)};
  std::string student_id;
  return run_education_write<EducationStudentRecord>(
      database, context, request,
      [](db::Connection& connection, const std::string& stored) {
        return replay_student(connection, stored, "Stored student result is invalid");
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        student_id = new_prefixed_id("edu-student");
        const std::int64_t next = TRY(db::query_row(
            connection, "SELECT COALESCE(MAX(rowid),0)+1 FROM education_students", {}, db::read_int64));
        const std::string number = format_student_number(next);
        TRY(db::conn_execute(
            connection,
            "INSERT INTO education_students(id,student_number,full_name,birth_date,institution,education_level,"
            "stream,phone,notes,pipeline_status,source,created_by_user_id,created_by_name,created_at,updated_at) "
            "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?14)",
            {student_id, number, details.full_name, details.birth_date, details.institution, details.education_level,
             details.stream, details.phone, details.notes, pipeline, source, scope.context.user_id,
             scope.context.user_name, scope.timestamp}));
        if (input.guardian) {
          // Checked here, inside the transaction: a refused guardian takes
          // the new student (and its number) back with it.
          const CheckedGuardian guardian = TRY(check_guardian_fields(*input.guardian));
          const std::string guardian_id = TRY(match_or_create_guardian(connection, guardian, scope.timestamp));
          TRY(link_guardian(connection, student_id, guardian_id, true, scope.timestamp));
          TRY(make_primary_guardian(connection, student_id, guardian_id));
        }
        return WriteEffects{
            student_id_result(student_id),
            education_audit("education.student.created", scope.context,
                            json::to_text(json::Value::object({{"student_number", number}})), "education_student",
                            student_id, json::to_text(input))};
      },
      read_back(student_id, "Student insert failed"));
}

Result<EducationStudentRecord> db_education_update_student(db::Database& database,
                                                           const EducationStudentUpdateInput& input,
                                                           const WriteContext& context) {
  const CheckedDetails details = TRY(check_details(input.full_name, input.education_level, input.birth_date,
                                                   input.institution, input.stream, input.phone, input.notes));
  return run_education_write<EducationStudentRecord>(
      database, context, std::nullopt, {},
      [&](WriteScope& scope) -> Result<WriteEffects> {
        const auto changed = TRY(db::conn_execute(
            scope.connection,
            "UPDATE education_students SET full_name=?1,birth_date=?2,institution=?3,education_level=?4,stream=?5,"
            "phone=?6,notes=?7,updated_at=?8,version=version+1 WHERE id=?9 AND version=?10 AND status<>'archived'",
            {details.full_name, details.birth_date, details.institution, details.education_level, details.stream,
             details.phone, details.notes, scope.timestamp, input.id, input.expected_version}));
        TRY(require_one_row(changed, kStudentConflict));
        return WriteEffects{{},
                            education_audit("education.student.updated", scope.context, student_id_result(input.id),
                                            "education_student", input.id, json::to_text(input))};
      },
      read_back(input.id, "Student update failed"));
}

namespace {

// The status and pipeline changes share one shape: read the current value,
// check the move, write it under the version guard, store a small result.
struct StatusChange {
  std::string_view kind;
  std::string_view invalid_stored;
  std::string_view current_sql;
  std::string_view update_sql;
  bool (*allowed)(std::string_view, std::string_view);
  std::string_view refused_transition;
  std::string_view action;
  std::string_view read_back_failure;
  std::string (*stored)(const std::string& student_id, const std::string& value);
};

template <class Input>
Result<EducationStudentRecord> change_student_value(db::Database& database, const Input& input,
                                                    const std::string& value, const StatusChange& change,
                                                    const WriteContext& context) {
  const IdempotentRequest request{change.kind, input.idempotency_key, request_hash(input)};
  return run_education_write<EducationStudentRecord>(
      database, context, request,
      [&](db::Connection& connection, const std::string& stored) {
        return replay_student(connection, stored, change.invalid_stored);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        auto current =
            TRY(db::query_optional_row(scope.connection, change.current_sql, {input.student_id}, db::read_text));
        if (!current) return refuse("Student not found");
        if (!change.allowed(*current, value)) return refuse(change.refused_transition);
        const auto changed = TRY(db::conn_execute(scope.connection, change.update_sql,
                                                  {value, scope.timestamp, input.student_id, input.expected_version}));
        TRY(require_one_row(changed, kStudentConflict));
        const std::string stored = change.stored(input.student_id, value);
        return WriteEffects{stored, education_audit(std::string(change.action), scope.context,
                                                    from_to(*current, value), "education_student", input.student_id,
                                                    stored)};
      },
      read_back(input.student_id, change.read_back_failure));
}

}  // namespace

Result<EducationStudentRecord> db_education_update_student_status(db::Database& database,
                                                                  const EducationStudentStatusInput& input,
                                                                  const WriteContext& context) {
  const std::string status = TRY(require_text_field(input.status, "Status", 40));
  if (!is_student_status(status)) return refuse("Unsupported student status");
  static const StatusChange change{
      "student.status",
      "Stored student status result is invalid",
      "SELECT status FROM education_students WHERE id=?1",
      "UPDATE education_students SET status=?1,updated_at=?2,version=version+1 WHERE id=?3 AND version=?4",
      is_allowed_student_transition,
      "Invalid student status transition",
      "education.student.status_changed",
      "Student status update failed",
      [](const std::string& id, const std::string&) { return student_id_result(id); }};
  return change_student_value(database, input, status, change, context);
}

Result<EducationStudentRecord> db_education_update_student_pipeline(db::Database& database,
                                                                    const EducationStudentPipelineInput& input,
                                                                    const WriteContext& context) {
  const std::string pipeline = TRY(require_text_field(input.pipeline_status, "Pipeline status", 40));
  if (!is_pipeline_status(pipeline)) return refuse("Unsupported pipeline status");
  static const StatusChange change{
      "student.pipeline",
      "Stored pipeline result is invalid",
      "SELECT COALESCE(pipeline_status,'enrolled') FROM education_students WHERE id=?1",
      "UPDATE education_students SET pipeline_status=?1,updated_at=?2,version=version+1 WHERE id=?3 AND version=?4",
      is_allowed_pipeline_transition,
      "Invalid pipeline transition",
      "education.student.pipeline_changed",
      "Pipeline update failed",
      [](const std::string& id, const std::string& value) {
        return json::to_text(json::Value::object({{"pipeline_status", value}, {"student_id", id}}));
      }};
  return change_student_value(database, input, pipeline, change, context);
}

Result<std::optional<EducationStudentRecord>> db_education_get_student(db::Database& database,
                                                                       std::string_view student_id) {
  auto guard = TRY(database.conn());
  return query_student(*guard, student_id);
}

namespace {

// The WHERE text of the list from fixed pieces, one per filter in use, so an
// empty filter costs nothing and a status or pipeline filter can walk its
// index in page order. Parameters keep fixed numbers: ?1 status, ?2
// pipeline, ?3 search pattern, ?4 / ?5 cursor, ?6 limit.
std::string student_filter(bool by_status, bool by_pipeline, bool by_search) {
  std::string where = "1=1";
  if (by_status) where += " AND s.status=?1";
  if (by_pipeline) where += " AND s.pipeline_status=?2";
  if (by_search)
    where += " AND (s.full_name LIKE ?3 COLLATE NOCASE OR s.student_number LIKE ?3 COLLATE NOCASE OR "
             "s.phone LIKE ?3 COLLATE NOCASE)";
  return where;
}

}  // namespace

Result<EducationStudentPage> db_education_list_students(db::Database& database, std::string_view query,
                                                        std::string_view status, std::string_view pipeline_status,
                                                        const std::optional<std::string>& before_updated_at,
                                                        const std::optional<std::string>& before_id,
                                                        std::int64_t limit) {
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  const std::int64_t page_size = std::clamp<std::int64_t>(limit, 1, 100);
  const std::string_view search = db::trim_unicode(query);
  const std::string_view status_filter = db::trim_unicode(status);
  const std::string_view pipeline_filter = db::trim_unicode(pipeline_status);
  const std::string pattern = "%" + std::string(search) + "%";
  const std::string cursor_at = before_updated_at.value_or("");
  const std::string cursor_id = before_id.value_or("");
  const std::string where = student_filter(!status_filter.empty(), !pipeline_filter.empty(), !search.empty());
  const std::array<db::Param, 6> params = {status_filter, pipeline_filter, pattern, cursor_at, cursor_id,
                                           page_size + 1};

  EducationStudentPage page;
  {
    auto count = TRY(db::conn_prepare_cached(connection, "SELECT COUNT(*) FROM education_students s WHERE " + where));
    const auto used = static_cast<std::size_t>(count.parameter_count());
    page.total_matching = TRY(db::query_row(count, std::span(params.data(), used), db::read_int64));
  }

  // The page's ids are chosen first, so the per-student sums run for the
  // returned rows only, not for every match.
  const std::string cursor = cursor_at.empty() ? "" : " AND (s.updated_at<?4 OR (s.updated_at=?4 AND s.id<?5))";
  const std::string rows_sql = std::string(kStudentSelect) +
                               "JOIN (SELECT s.id AS page_id FROM education_students s WHERE " + where + cursor +
                               " ORDER BY s.updated_at DESC,s.id DESC LIMIT ?6) p "
                               "ON p.page_id=s.id ORDER BY s.updated_at DESC,s.id DESC";
  auto rows = TRY(db::conn_prepare_cached(connection, rows_sql));
  TRY(rows.bind(std::span(params.data(), params.size())));
  while (auto row = TRY(rows.step())) page.students.push_back(TRY(read_student_row(*row)));
  if (static_cast<std::int64_t>(page.students.size()) > page_size) {
    page.students.resize(static_cast<std::size_t>(page_size));
    page.next_before_updated_at = page.students.back().updated_at;
    page.next_before_id = page.students.back().id;
  }
  return page;
}

}  // namespace pos::education
