#include "education/dashboard.hpp"

#include <algorithm>
#include <string>

#include "db/statement.hpp"
#include "education/charge_run.hpp"
#include "education/session_query.hpp"
#include "education/write_frame.hpp"

namespace pos::education {
namespace {

// ?1 the as-of date as received.
constexpr std::string_view kOverdueAccounts =
    "SELECT COUNT(DISTINCT student_id) FROM education_charges "
    "WHERE status IN ('open','partially_paid') AND due_date < ?1";
constexpr std::string_view kOverdueBalance =
    "SELECT COALESCE(SUM(amount_cents-paid_cents),0) FROM education_charges "
    "WHERE status IN ('open','partially_paid') AND due_date < ?1";
constexpr std::string_view kOpenBalance =
    "SELECT COALESCE(SUM(amount_cents-paid_cents),0) FROM education_charges "
    "WHERE status IN ('open','partially_paid')";
// The as-of day and the six before it, in UTC days.
constexpr std::string_view kNewStudents =
    "SELECT COUNT(*) FROM education_students "
    "WHERE date(created_at) >= date(?1, '-6 day') AND date(created_at) <= date(?1)";
constexpr std::string_view kNearCapacity =
    "SELECT COUNT(*) FROM (SELECT g.capacity AS capacity,"
    "(SELECT COUNT(*) FROM education_enrollments e WHERE e.group_id=g.id "
    "AND e.status IN ('trial','active','paused')) AS enrolled "
    "FROM education_groups g WHERE g.status IN ('draft','active')) "
    "WHERE enrolled >= 1 AND enrolled >= CAST(capacity * 0.9 AS INTEGER)";

bool is_cancelled(std::string_view status) { return status == "cancelled_center" || status == "cancelled_teacher"; }

}  // namespace

Result<EducationDashboard> db_education_overview(const db::Database& database, std::string_view as_of_date,
                                                 std::optional<std::int64_t> teacher_user_id) {
  const auto as_of = TRY(parse_date_field(as_of_date, "Overview date"));
  const auto sessions = TRY(db_education_list_sessions(database, as_of_date, teacher_user_id));

  EducationDashboard dashboard;
  dashboard.as_of_date = std::string(as_of_date);
  dashboard.sessions_today = static_cast<std::int64_t>(sessions.size());
  for (const EducationSessionSummary& session : sessions) {
    if (!is_cancelled(session.status)) {
      dashboard.unmarked_attendance += std::max<std::int64_t>(0, session.expected_count - session.marked_count);
    }
    dashboard.present_today += session.present_count;
  }

  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  if (!teacher_user_id) {
    dashboard.overdue_accounts = TRY(db::query_row(connection, kOverdueAccounts, {as_of_date}, db::read_int64));
    dashboard.overdue_balance_cents = TRY(db::query_row(connection, kOverdueBalance, {as_of_date}, db::read_int64));
    dashboard.open_balance_cents = TRY(db::query_row(connection, kOpenBalance, {}, db::read_int64));
    dashboard.new_students_7d = TRY(db::query_row(connection, kNewStudents, {as_of_date}, db::read_int64));
    const auto candidates = TRY(collect_charge_run_candidates(connection, as_of));
    dashboard.charge_run_due = static_cast<std::int64_t>(candidates.size());
  }
  dashboard.near_capacity_groups = TRY(db::query_row(connection, kNearCapacity, {}, db::read_int64));
  return dashboard;
}

}  // namespace pos::education
