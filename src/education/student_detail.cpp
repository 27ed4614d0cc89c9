#include "education/student_detail.hpp"

#include <string>

#include "db/statement.hpp"
#include "education/charge_rows.hpp"
#include "education/education_rows.hpp"
#include "education/enrollment_queries.hpp"
#include "education/payment_rows.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kRecentAttendance =
    "SELECT a.session_id,s.session_date,g.name,s.start_time,a.status FROM education_attendance a "
    "JOIN education_sessions s ON s.id=a.session_id JOIN education_enrollments e ON e.id=a.enrollment_id "
    "JOIN education_groups g ON g.id=e.group_id WHERE e.student_id=?1 AND a.status<>'unmarked' "
    "ORDER BY s.session_date DESC,s.start_time DESC,a.id DESC LIMIT 30";

constexpr std::string_view kRecentPayments =
    "SELECT p.id,p.receipt_number,p.student_id,s.full_name,p.amount_cents,p.allocated_cents,p.payment_method,"
    "p.status,p.created_at,p.version FROM education_payments p JOIN education_students s ON s.id=p.student_id "
    "WHERE p.student_id=?1 ORDER BY p.created_at DESC,p.id DESC LIMIT 20";

Result<EducationRecentAttendance> read_recent_attendance_row(const db::Row& row) {
  EducationRecentAttendance mark;
  mark.session_id = TRY(row.get_text(0));
  mark.session_date = TRY(row.get_text(1));
  mark.group_name = TRY(row.get_text(2));
  mark.start_time = TRY(row.get_text(3));
  mark.status = TRY(row.get_text(4));
  return mark;
}

}  // namespace

Result<std::optional<EducationStudentDetail>> db_education_get_student_detail(const db::Database& database,
                                                                              std::string_view student_id) {
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  auto student = TRY(query_student(connection, student_id));
  if (!student) return std::optional<EducationStudentDetail>();

  EducationStudentDetail detail;
  detail.student = std::move(*student);
  const std::string& id = detail.student.id;
  detail.guardians = TRY(query_student_guardians(connection, id));
  // Filters left open are empty texts, which match every row.
  const std::optional<std::string> any = std::string();
  detail.enrollments = TRY(query_enrollments(connection, id, any, any));
  detail.recent_attendance = TRY(db::query_rows(connection, kRecentAttendance, {id}, read_recent_attendance_row));
  detail.recent_charges = TRY(list_charges_of_student(connection, id, ""));
  detail.recent_payments = TRY(db::query_rows(connection, kRecentPayments, {id}, read_payment_summary_row));
  return std::optional<EducationStudentDetail>(std::move(detail));
}

}  // namespace pos::education
