#include "education/report_attendance.hpp"

#include <algorithm>

#include "db/statement.hpp"
#include "education/report_range.hpp"

namespace pos::education {
namespace {

#define POS_COUNTING_SESSIONS                                        \
  "s.session_date >= ?1 AND s.session_date <= ?2 "                   \
  "AND s.status NOT IN ('cancelled_center','cancelled_teacher')"
#define POS_MARKS_OF_COUNTING_SESSIONS \
  "SELECT COUNT(*) FROM education_attendance a JOIN education_sessions s ON s.id=a.session_id WHERE " POS_COUNTING_SESSIONS

constexpr std::string_view kSessions = "SELECT COUNT(*) FROM education_sessions s WHERE " POS_COUNTING_SESSIONS;
constexpr std::string_view kExpected =
    "SELECT COUNT(*) FROM education_sessions s JOIN education_enrollments e ON e.group_id=s.group_id "
    "AND e.status IN ('trial','active') AND e.start_date<=s.session_date "
    "AND (e.end_date IS NULL OR e.end_date>=s.session_date) WHERE " POS_COUNTING_SESSIONS;
constexpr std::string_view kMarked = POS_MARKS_OF_COUNTING_SESSIONS " AND a.status<>'unmarked'";
constexpr std::string_view kPresent = POS_MARKS_OF_COUNTING_SESSIONS " AND a.status='present'";
constexpr std::string_view kAbsent = POS_MARKS_OF_COUNTING_SESSIONS " AND a.status='absent'";
constexpr std::string_view kLate = POS_MARKS_OF_COUNTING_SESSIONS " AND a.status='late'";

#undef POS_MARKS_OF_COUNTING_SESSIONS
#undef POS_COUNTING_SESSIONS

}  // namespace

Result<EducationAttendanceReport> db_education_attendance_report(const db::Database& database,
                                                                 std::string_view date_from,
                                                                 std::string_view date_to) {
  TRY(check_report_range(date_from, date_to, "Attendance report range cannot exceed 366 days"));
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  auto count = [&](std::string_view sql) { return db::query_row(connection, sql, {date_from, date_to}, db::read_int64); };

  EducationAttendanceReport report;
  report.date_from = std::string(date_from);
  report.date_to = std::string(date_to);
  report.sessions_count = TRY(count(kSessions));
  report.expected_marks = TRY(count(kExpected));
  report.marked_count = TRY(count(kMarked));
  report.present_count = TRY(count(kPresent));
  report.absent_count = TRY(count(kAbsent));
  report.late_count = TRY(count(kLate));
  report.unmarked_count = std::max<std::int64_t>(0, report.expected_marks - report.marked_count);
  report.attendance_rate_bps =
      report.expected_marks > 0 ? (report.present_count + report.late_count) * 10000 / report.expected_marks : 0;
  return report;
}

}  // namespace pos::education
