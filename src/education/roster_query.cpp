#include "education/roster_query.hpp"

#include "db/statement.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kRosterSql =
    "SELECT e.id,st.id,st.student_number,st.full_name,COALESCE(a.status,'unmarked'),a.version,COALESCE(a.notes,'') "
    "FROM education_sessions s "
    "JOIN education_enrollments e ON e.group_id=s.group_id AND e.status IN ('trial','active') "
    "AND e.start_date<=s.session_date AND (e.end_date IS NULL OR e.end_date>=s.session_date) "
    "JOIN education_students st ON st.id=e.student_id "
    "LEFT JOIN education_attendance a ON a.session_id=s.id AND a.enrollment_id=e.id "
    "WHERE s.id=?1 AND (?2 IS NULL OR s.teacher_user_id=?2) "
    "ORDER BY st.full_name COLLATE NOCASE,st.id LIMIT 500";

Result<EducationRosterEntry> read_roster_row(const db::Row& row) {
  return EducationRosterEntry{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                              TRY(row.get_text(3)), TRY(row.get_text(4)), TRY(row.get_optional_int64(5)),
                              TRY(row.get_text(6))};
}

}  // namespace

Result<std::vector<EducationRosterEntry>> db_education_get_roster(const db::Database& db, std::string_view session_id,
                                                                  std::optional<std::int64_t> teacher_user_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kRosterSql, {session_id, teacher_user_id}, read_roster_row);
}

}  // namespace pos::education
