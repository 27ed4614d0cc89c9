#include "education/workload_report.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/report_range.hpp"

namespace pos::education {
namespace {

#define POS_TEACHER_NAME(alias) \
  "COALESCE(NULLIF(TRIM(" alias "teacher_name),''), CASE WHEN " alias "teacher_user_id IS NULL THEN '' ELSE 'Teacher' END)"

constexpr std::string_view kSessionsSql =
    "SELECT s.id,s.teacher_user_id," POS_TEACHER_NAME("s.") ",s.room,s.start_time,s.end_time,"
    "(SELECT COUNT(*) FROM education_enrollments e WHERE e.group_id=s.group_id AND e.status IN ('trial','active') "
    "AND e.start_date<=s.session_date AND (e.end_date IS NULL OR e.end_date>=s.session_date)) AS expected_marks,"
    "(SELECT COUNT(*) FROM education_attendance a WHERE a.session_id=s.id AND a.status<>'unmarked') AS marked_count,"
    "(SELECT COUNT(*) FROM education_attendance a WHERE a.session_id=s.id AND a.status='present') AS present_count,"
    "(SELECT COUNT(*) FROM education_attendance a WHERE a.session_id=s.id AND a.status='absent') AS absent_count "
    "FROM education_sessions s WHERE s.session_date >= ?1 AND s.session_date <= ?2 "
    "AND s.status NOT IN ('cancelled_center','cancelled_teacher') AND (?3 IS NULL OR s.teacher_user_id=?3) "
    "ORDER BY s.teacher_name COLLATE NOCASE, s.id";

constexpr std::string_view kGroupCountsSql =
    "SELECT teacher_user_id," POS_TEACHER_NAME("") ",COUNT(*) FROM education_groups "
    "WHERE status IN ('draft','active') AND (?1 IS NULL OR teacher_user_id=?1) "
    "GROUP BY teacher_user_id," POS_TEACHER_NAME("");

#undef POS_TEACHER_NAME

struct WorkloadSessionRow {
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::string start_time;
  std::string end_time;
  std::int64_t expected_marks = 0;
  std::int64_t marked_count = 0;
  std::int64_t present_count = 0;
  std::int64_t absent_count = 0;
};

Result<WorkloadSessionRow> read_session_row(const db::Row& row) {
  WorkloadSessionRow s;
  TRY(row.get_text(0));
  s.teacher_user_id = TRY(row.get_optional_int64(1));
  s.teacher_name = TRY(row.get_text(2));
  s.room = TRY(row.get_text(3));
  s.start_time = TRY(row.get_text(4));
  s.end_time = TRY(row.get_text(5));
  s.expected_marks = TRY(row.get_int64(6));
  s.marked_count = TRY(row.get_int64(7));
  s.present_count = TRY(row.get_int64(8));
  s.absent_count = TRY(row.get_int64(9));
  return s;
}

struct GroupCountRow {
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::int64_t active_groups = 0;
};

Result<GroupCountRow> read_group_count_row(const db::Row& row) {
  return GroupCountRow{TRY(row.get_optional_int64(0)), TRY(row.get_text(1)), TRY(row.get_int64(2))};
}

std::string full_lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

struct Line {
  EducationTeacherWorkloadRow row;
  std::int64_t marked = 0;
  std::set<std::string> rooms;
};

Line& line_of(std::map<std::string, Line>& lines, std::optional<std::int64_t> user_id, const std::string& name) {
  const std::string key = workload_teacher_key(user_id, name);
  auto [at, added] = lines.try_emplace(key);
  if (added) {
    at->second.row.teacher_key = key;
    at->second.row.teacher_user_id = user_id;
    at->second.row.teacher_name = name;
  }
  return at->second;
}

}  // namespace

std::int64_t minutes_of_day(std::string_view text) {
  text = db::trim_unicode(text);
  const std::size_t colon = text.find(':');
  const std::string_view hours_part = text.substr(0, colon);
  std::string_view minutes_part;
  if (colon != std::string_view::npos) {
    minutes_part = text.substr(colon + 1);
    minutes_part = minutes_part.substr(0, minutes_part.find(':'));
  }
  const std::int64_t hours = parse_plain_integer(hours_part).value_or(0);
  const std::int64_t minutes = parse_plain_integer(minutes_part).value_or(0);
  std::int64_t total = 0;
  // Nonsense beyond 64 bits counts as no time rather than wrapping.
  if (__builtin_mul_overflow(hours, 60, &total) || __builtin_add_overflow(total, minutes, &total)) return 0;
  return total;
}

std::string workload_teacher_key(std::optional<std::int64_t> user_id, std::string_view name) {
  if (user_id) return "user:" + std::to_string(*user_id);
  const std::string_view trimmed = db::trim_unicode(name);
  if (!trimmed.empty()) return "name:" + full_lower(trimmed);
  return "unassigned";
}

Result<TeacherReport> db_education_teacher_workload(const db::Database& database, std::string_view date_from,
                                                    std::string_view date_to,
                                                    std::optional<std::int64_t> teacher_user_id) {
  TRY(check_report_range(date_from, date_to, "Teacher workload range cannot exceed 366 days"));
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;

  std::map<std::string, Line> lines;
  TRY(db::for_each_row(connection, kSessionsSql, db::Statement::as_span({date_from, date_to, teacher_user_id}),
                       [&](const db::Row& raw) -> Result<void> {
                         const WorkloadSessionRow s = TRY(read_session_row(raw));
                         Line& line = line_of(lines, s.teacher_user_id, s.teacher_name);
                         EducationTeacherWorkloadRow& row = line.row;
                         ++row.sessions_count;
                         const std::int64_t minutes = minutes_of_day(s.end_time) - minutes_of_day(s.start_time);
                         if (minutes > 0) row.session_minutes += minutes;
                         row.expected_marks += s.expected_marks;
                         line.marked += s.marked_count;
                         row.present_count += s.present_count;
                         row.absent_count += s.absent_count;
                         const std::string_view room = db::trim_unicode(s.room);
                         if (!room.empty()) line.rooms.emplace(room);
                         return {};
                       }));
  const auto groups =
      TRY(db::query_rows(connection, kGroupCountsSql, {teacher_user_id}, read_group_count_row));
  for (const GroupCountRow& group : groups) {
    line_of(lines, group.teacher_user_id, group.teacher_name).row.active_groups += group.active_groups;
  }

  TeacherReport report;
  report.date_from = std::string(date_from);
  report.date_to = std::string(date_to);
  std::vector<std::pair<std::string, EducationTeacherWorkloadRow>> sorted;  // lower-cased name, row
  for (auto& [key, line] : lines) {
    line.row.unmarked_count = std::max<std::int64_t>(0, line.row.expected_marks - line.marked);
    line.row.rooms_used = static_cast<std::int64_t>(line.rooms.size());
    sorted.emplace_back(full_lower(line.row.teacher_name), std::move(line.row));
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.second.sessions_count != b.second.sessions_count) return a.second.sessions_count > b.second.sessions_count;
    return a.first < b.first;
  });
  for (auto& entry : sorted) report.teachers.push_back(std::move(entry.second));
  return report;
}

}  // namespace pos::education
