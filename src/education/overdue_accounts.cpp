#include "education/overdue_accounts.hpp"

#include <algorithm>
#include <utility>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/charge_rows.hpp"
#include "education/identifiers.hpp"

namespace pos::education {
namespace {

// ?1 today, ?2 the trimmed search or '', ?3 its pattern.
#define POS_OVERDUE_FROM                                                                              \
  "FROM education_charges c JOIN education_students s ON s.id=c.student_id "                         \
  "WHERE c.status IN ('open','partially_paid') AND c.due_date < ?1 "                                   \
  "AND (?2='' OR s.full_name LIKE ?3 COLLATE NOCASE OR s.student_number LIKE ?3 COLLATE NOCASE) "

constexpr std::string_view kTotalsSql =
    "SELECT COUNT(DISTINCT c.student_id),COALESCE(SUM(c.amount_cents-c.paid_cents),0) " POS_OVERDUE_FROM;

// The primary-guardian link is unique per student, so the left joins never
// repeat a charge. ?4 / ?5 the cursor, ?6 the rows to read.
constexpr std::string_view kPageSql =
    "SELECT s.id,s.full_name,s.student_number,COALESCE(g.full_name,''),COALESCE(g.phone,''),COUNT(*),"
    "SUM(c.amount_cents-c.paid_cents),MIN(c.due_date) "
    "FROM education_charges c JOIN education_students s ON s.id=c.student_id "
    "LEFT JOIN education_student_guardians sg ON sg.student_id=s.id AND sg.is_primary=1 "
    "LEFT JOIN education_guardians g ON g.id=sg.guardian_id "
    "WHERE c.status IN ('open','partially_paid') AND c.due_date < ?1 "
    "AND (?2='' OR s.full_name LIKE ?3 COLLATE NOCASE OR s.student_number LIKE ?3 COLLATE NOCASE) "
    "GROUP BY s.id "
    "HAVING ?4='' OR MIN(c.due_date) > ?4 OR (MIN(c.due_date)=?4 AND s.id > ?5) "
    "ORDER BY MIN(c.due_date),s.id LIMIT ?6";

#undef POS_OVERDUE_FROM

}  // namespace

Result<EducationAccountPage> db_education_list_overdue_accounts(const db::Database& database,
                                                                const std::optional<std::string>& search,
                                                                const std::optional<std::string>& before_due_date,
                                                                const std::optional<std::string>& before_id,
                                                                std::int64_t limit,
                                                                std::chrono::system_clock::time_point now) {
  const std::string today = format_iso_date(utc_day(now));
  const std::int64_t page_size = std::clamp<std::int64_t>(limit, 1, 100);
  const std::string query = search ? std::string(db::trim_unicode(*search)) : std::string();
  const std::string pattern = "%" + query + "%";
  const std::string after_date = before_due_date.value_or("");
  const std::string after_id = before_id.value_or("");

  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  EducationAccountPage page;
  const auto totals = TRY(db::query_row(connection, kTotalsSql, {today, query, pattern},
                                        [](const db::Row& row) -> Result<std::pair<std::int64_t, std::int64_t>> {
                                          return std::pair{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
                                        }));
  page.total_matching = totals.first;
  page.total_balance_cents = totals.second;
  page.accounts = TRY(db::query_rows(connection, kPageSql, {today, query, pattern, after_date, after_id, page_size + 1},
                                     [&](const db::Row& row) { return read_overdue_account_row(row, today); }));
  if (static_cast<std::int64_t>(page.accounts.size()) > page_size) {
    page.accounts.resize(static_cast<std::size_t>(page_size));
    page.next_before_due_date = page.accounts.back().oldest_due_date;
    page.next_before_id = page.accounts.back().student_id;
  }
  return page;
}

}  // namespace pos::education
