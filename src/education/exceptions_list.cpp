#include "education/exceptions_list.hpp"

#include <algorithm>
#include <string>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "education/money_records.hpp"
#include "education/session_query.hpp"
#include "education/write_frame.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kGroupFill =
    "SELECT g.id,g.name,g.capacity,"
    "(SELECT COUNT(*) FROM education_enrollments e WHERE e.group_id=g.id AND e.status IN ('trial','active','paused')),"
    "(SELECT COUNT(*) FROM education_waitlist_entries w WHERE w.group_id=g.id AND w.status IN ('waiting','offered')) "
    "FROM education_groups g WHERE g.status IN ('draft','active') ORDER BY g.name COLLATE NOCASE, g.id LIMIT 80";

constexpr std::string_view kUnassignedTeacher =
    "SELECT id, name, room FROM education_groups WHERE status IN ('draft','active') AND teacher_user_id IS NULL "
    "AND TRIM(COALESCE(teacher_name,'')) = '' ORDER BY name COLLATE NOCASE, id LIMIT 40";

// ?1 the as-of date as received; a charge due that day is not overdue yet.
constexpr std::string_view kOverdueStudents =
    "SELECT COUNT(DISTINCT student_id) FROM education_charges "
    "WHERE status IN ('open','partially_paid') AND due_date < ?1";
constexpr std::string_view kOverdueBalance =
    "SELECT COALESCE(SUM(amount_cents-paid_cents),0) FROM education_charges "
    "WHERE status IN ('open','partially_paid') AND due_date < ?1";

constexpr std::string_view kEnDash = "\u2013";
constexpr std::string_view kDotSeparator = " \u00B7 ";
constexpr std::string_view kEmDash = "\u2014";

struct UnassignedGroup {
  std::string id;
  std::string name;
  std::string room;
};

Result<UnassignedGroup> read_unassigned_group(const db::Row& row) {
  return UnassignedGroup{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
}

std::string room_or_dash(const std::string& room) { return room.empty() ? std::string(kEmDash) : room; }

bool is_cancelled(std::string_view status) { return status == "cancelled_center" || status == "cancelled_teacher"; }

int severity_rank(std::string_view severity) {
  if (severity == "critical") return 0;
  if (severity == "warning") return 1;
  return 2;
}

void add_session_items(const EducationSessionSummary& session, std::vector<EducationExceptionRecord>& items) {
  if (is_cancelled(session.status)) {
    items.push_back({"cancelled_session", "info", "session", session.id, session.group_id, session.id,
                     session.group_name, session.start_time + std::string(kDotSeparator) + session.status, 1});
    return;
  }
  const std::int64_t unmarked = session.expected_count - session.marked_count;
  if (unmarked <= 0) return;
  items.push_back({"missing_attendance", unmarked >= 3 ? "critical" : "warning", "session", session.id,
                   session.group_id, session.id, session.group_name,
                   session.start_time + std::string(kEnDash) + session.end_time + std::string(kDotSeparator) +
                       room_or_dash(session.room),
                   unmarked});
}

void add_group_items(const EducationGroupCapacityRow& group, std::vector<EducationExceptionRecord>& items) {
  // 90 % of the capacity with the fraction dropped; an empty group is never
  // "nearly full", whatever its capacity.
  const auto threshold = static_cast<std::int64_t>(static_cast<double>(group.capacity) * 0.9);
  if (group.capacity > 0 && group.enrolled >= 1 && group.enrolled >= threshold) {
    items.push_back({"near_capacity", group.enrolled >= group.capacity ? "critical" : "warning", "group",
                     group.group_id, group.group_id, "", group.group_name,
                     std::to_string(group.enrolled) + "/" + std::to_string(group.capacity), group.enrolled});
  }
  if (group.waiting > 0) {
    items.push_back({"waitlist_backlog", "info", "group", group.group_id, group.group_id, "", group.group_name,
                     std::to_string(group.waiting), group.waiting});
  }
}

}  // namespace

void sort_and_cut_exceptions(std::vector<EducationExceptionRecord>& items) {
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    const int ra = severity_rank(a.severity);
    const int rb = severity_rank(b.severity);
    if (ra != rb) return ra < rb;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.label < b.label;
  });
  if (items.size() > kExceptionItemLimit) items.resize(kExceptionItemLimit);
}

Result<EducationExceptionList> db_education_list_exceptions(const db::Database& database, std::string_view as_of_date,
                                                            std::optional<std::int64_t> teacher_user_id,
                                                            bool billing) {
  TRY(parse_date_field(as_of_date, "Exception date"));
  const auto sessions = TRY(db_education_list_sessions(database, as_of_date, teacher_user_id));

  EducationExceptionList list;
  list.as_of_date = std::string(as_of_date);
  for (const EducationSessionSummary& session : sessions) add_session_items(session, list.items);

  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  if (!teacher_user_id) {
    const auto groups =
        TRY(db::query_rows(connection, kGroupFill, {}, db::read_record_row<EducationGroupCapacityRow>));
    for (const EducationGroupCapacityRow& group : groups) add_group_items(group, list.items);

    const auto unassigned = TRY(db::query_rows(connection, kUnassignedTeacher, {}, read_unassigned_group));
    for (const UnassignedGroup& group : unassigned) {
      list.items.push_back(
          {"unassigned_teacher", "warning", "group", group.id, group.id, "", group.name, room_or_dash(group.room), 1});
    }

    if (billing) {
      const std::int64_t students = TRY(db::query_row(connection, kOverdueStudents, {as_of_date}, db::read_int64));
      if (students >= 1) {
        const std::int64_t balance = TRY(db::query_row(connection, kOverdueBalance, {as_of_date}, db::read_int64));
        list.items.push_back({"overdue_pressure", students >= 10 ? "critical" : "warning", "center", "billing", "",
                              "", "billing", std::to_string(students), balance});
      }
    }
  }
  sort_and_cut_exceptions(list.items);
  return list;
}

}  // namespace pos::education
