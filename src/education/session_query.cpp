#include "education/session_query.hpp"

#include "db/statement.hpp"
#include "education/write_frame.hpp"

namespace pos::education {
namespace {

#define POS_SESSION_SELECT                                                                                        \
  "SELECT s.id,s.group_id,g.name,g.subject,g.education_level,s.teacher_user_id,s.teacher_name,s.room,"            \
  "s.session_date,s.start_time,s.end_time,s.status,"                                                              \
  "COALESCE(s.cancellation_reason,''),"                                                                           \
  "(SELECT COUNT(*) FROM education_enrollments e WHERE e.group_id=s.group_id AND e.status IN ('trial','active') " \
  "AND e.start_date<=s.session_date AND (e.end_date IS NULL OR e.end_date>=s.session_date)),"                     \
  "(SELECT COUNT(*) FROM education_attendance a WHERE a.session_id=s.id AND a.status<>'unmarked'),"               \
  "(SELECT COUNT(*) FROM education_attendance a WHERE a.session_id=s.id AND a.status IN ('present','late')),"     \
  "s.version "                                                                                                    \
  "FROM education_sessions s JOIN education_groups g ON g.id=s.group_id "

constexpr std::string_view kOneSql = POS_SESSION_SELECT "WHERE s.id=?1";
constexpr std::string_view kUpcomingSql =
    POS_SESSION_SELECT "WHERE s.group_id=?1 AND s.session_date>=?2 ORDER BY s.session_date,s.start_time,s.id LIMIT 40";
constexpr std::string_view kDaySql = POS_SESSION_SELECT
    "WHERE s.session_date=?1 AND (?2 IS NULL OR s.teacher_user_id=?2) "
    "ORDER BY s.start_time,g.name COLLATE NOCASE,s.id LIMIT 300";

#undef POS_SESSION_SELECT

Result<EducationSessionSummary> read_session_summary_row(const db::Row& row) {
  EducationSessionSummary s;
  s.id = TRY(row.get_text(0));
  s.group_id = TRY(row.get_text(1));
  s.group_name = TRY(row.get_text(2));
  s.subject = TRY(row.get_text(3));
  s.education_level = TRY(row.get_text(4));
  s.teacher_user_id = TRY(row.get_optional_int64(5));
  s.teacher_name = TRY(row.get_text(6));
  s.room = TRY(row.get_text(7));
  s.session_date = TRY(row.get_text(8));
  s.start_time = TRY(row.get_text(9));
  s.end_time = TRY(row.get_text(10));
  s.status = TRY(row.get_text(11));
  s.cancellation_reason = TRY(row.get_text(12));
  s.expected_count = TRY(row.get_int64(13));
  s.marked_count = TRY(row.get_int64(14));
  s.present_count = TRY(row.get_int64(15));
  s.version = TRY(row.get_int64(16));
  return s;
}

}  // namespace

Result<std::optional<EducationSessionSummary>> load_session_summary(db::Connection& connection,
                                                                    std::string_view session_id) {
  return db::query_optional_row(connection, kOneSql, {session_id}, read_session_summary_row);
}

Result<std::vector<EducationSessionSummary>> query_upcoming_sessions(db::Connection& connection,
                                                                     std::string_view group_id,
                                                                     std::string_view from_date) {
  return db::query_rows(connection, kUpcomingSql, {group_id, from_date}, read_session_summary_row);
}

Result<std::vector<EducationSessionSummary>> db_education_list_sessions(const db::Database& db, std::string_view date,
                                                                        std::optional<std::int64_t> teacher_user_id) {
  TRY(parse_date_field(date, "Session date"));
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kDaySql, {date, teacher_user_id}, read_session_summary_row);
}

}  // namespace pos::education
