#include "education/finance_report.hpp"

#include "db/statement.hpp"
#include "education/identifiers.hpp"
#include "education/write_frame.hpp"

namespace pos::education {
namespace {

#define POS_OPEN_CHARGES "FROM education_charges WHERE status IN ('open','partially_paid')"
#define POS_OPEN_BALANCE "SELECT COALESCE(SUM(amount_cents-paid_cents),0) " POS_OPEN_CHARGES

constexpr std::string_view kOpenCount = "SELECT COUNT(*) " POS_OPEN_CHARGES;
constexpr std::string_view kOpenBalance = POS_OPEN_BALANCE;
// ?1 / ?2 the period as received.
constexpr std::string_view kCollected =
    "SELECT COALESCE(SUM(amount_cents),0),COUNT(*) FROM education_payments "
    "WHERE status='posted' AND date(created_at) >= date(?1) AND date(created_at) <= date(?2)";
constexpr std::string_view kVoided =
    "SELECT COUNT(*) FROM education_charges "
    "WHERE status='void' AND date(updated_at) >= date(?1) AND date(updated_at) <= date(?2)";
constexpr std::string_view kActiveStudents = "SELECT COUNT(*) FROM education_students WHERE status='active'";
constexpr std::string_view kActiveEnrollments =
    "SELECT COUNT(*) FROM education_enrollments WHERE status IN ('trial','active','paused')";
// ?1 today (UTC).
constexpr std::string_view kOverdue0To30 =
    POS_OPEN_BALANCE " AND due_date < ?1 AND due_date >= date(?1, '-30 day')";
constexpr std::string_view kOverdue31To60 =
    POS_OPEN_BALANCE " AND due_date < date(?1, '-30 day') AND due_date >= date(?1, '-60 day')";
constexpr std::string_view kOverdue61Plus = POS_OPEN_BALANCE " AND due_date < date(?1, '-60 day')";
constexpr std::string_view kOverdueAccounts = "SELECT COUNT(DISTINCT student_id) " POS_OPEN_CHARGES " AND due_date < ?1";

#undef POS_OPEN_BALANCE
#undef POS_OPEN_CHARGES

}  // namespace

Result<EducationFinanceReport> db_education_finance_report(const db::Database& database, std::string_view date_from,
                                                           std::string_view date_to,
                                                           std::chrono::system_clock::time_point now) {
  TRY(parse_date_field(date_from, "Report start date"));
  TRY(parse_date_field(date_to, "Report end date"));
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;

  EducationFinanceReport report;
  report.date_from = std::string(date_from);
  report.date_to = std::string(date_to);
  report.open_charges_count = TRY(db::query_row(connection, kOpenCount, {}, db::read_int64));
  report.open_balance_cents = TRY(db::query_row(connection, kOpenBalance, {}, db::read_int64));
  TRY(db::query_row(connection, kCollected, {date_from, date_to}, [&](const db::Row& row) -> Result<bool> {
    report.collected_cents = TRY(row.get_int64(0));
    report.payments_count = TRY(row.get_int64(1));
    return true;
  }));
  report.voided_charges_count = TRY(db::query_row(connection, kVoided, {date_from, date_to}, db::read_int64));
  report.active_students = TRY(db::query_row(connection, kActiveStudents, {}, db::read_int64));
  report.active_enrollments = TRY(db::query_row(connection, kActiveEnrollments, {}, db::read_int64));

  const std::string today = format_iso_date(utc_day(now));
  report.overdue_0_30_cents = TRY(db::query_row(connection, kOverdue0To30, {today}, db::read_int64));
  report.overdue_31_60_cents = TRY(db::query_row(connection, kOverdue31To60, {today}, db::read_int64));
  report.overdue_61_plus_cents = TRY(db::query_row(connection, kOverdue61Plus, {today}, db::read_int64));
  report.overdue_accounts = TRY(db::query_row(connection, kOverdueAccounts, {today}, db::read_int64));
  return report;
}

}  // namespace pos::education
