// The X report of a shift that took 20,000 paid sales, each with a tax
// summary and two tax lines (plus 2,000 unpaid sales in the same window),
// through `db_generate_x_report`, beside its two statements over the sales
// run by hand on the same connection with the SQLite C API (prepared once,
// values copied out of each row). Each figure is the median of 5 runs after
// one warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <date/date.h>

#include "db/statement.hpp"
#include "plain_sql.hpp"
#include "register/expense_store.hpp"
#include "register/report_clock.hpp"
#include "register/shift_store.hpp"
#include "register/x_report.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

// As medians(), with a reset before each run that is not timed.
std::pair<double, double> medians_after_reset(const std::function<void()>& operation,
                                              const std::function<void()>& plain,
                                              const std::function<void()>& reset) {
  std::vector<double> a, b;
  for (int i = 0; i <= kRuns; ++i) {
    reset();
    const double op = millis_of(operation);
    reset();
    const double pl = millis_of(plain);
    if (i == 0) continue;  // warm-up
    a.push_back(op);
    b.push_back(pl);
  }
  std::ranges::sort(a);
  std::ranges::sort(b);
  return {a[kRuns / 2], b[kRuns / 2]};
}


constexpr const char* kTotalsSql =
    "SELECT COALESCE(SUM(CASE WHEN sts.sale_id IS NOT NULL THEN sts.total_tax_cents + sts.fiscal_charge_cents "
    "WHEN s.tax_amount_cents != 0 OR s.tax_amount = 0 THEN s.tax_amount_cents "
    "ELSE CAST(ROUND(COALESCE(s.tax_amount, 0) * 100) AS INTEGER) END), 0), "
    "COALESCE(SUM(CASE WHEN s.discount_amount_cents != 0 OR s.discount_amount = 0 THEN s.discount_amount_cents "
    "ELSE CAST(ROUND(COALESCE(s.discount_amount, 0) * 100) AS INTEGER) END), 0), COUNT(*) "
    "FROM sales s LEFT JOIN sale_tax_summaries sts ON sts.sale_id = s.id "
    "WHERE s.payment_status = 'paid' AND datetime(s.timestamp) >= datetime(?1) "
    "AND datetime(s.timestamp) <= datetime(?2)";

constexpr const char* kBreakdownSql =
    "SELECT stl.name, stl.rate, stl.inclusive, stl.kind, SUM(stl.taxable_amount_cents), SUM(stl.tax_amount_cents) "
    "FROM sale_tax_lines stl JOIN sales s ON s.id = stl.sale_id "
    "WHERE s.payment_status = 'paid' AND datetime(s.timestamp) >= datetime(?1) "
    "AND datetime(s.timestamp) <= datetime(?2) "
    "GROUP BY stl.name, stl.rate, stl.inclusive, stl.kind ORDER BY stl.kind, stl.rate, stl.name";

struct PlainLine {
  std::string name, kind;
  double rate;
  bool inclusive;
  std::int64_t taxable, tax;
};

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  setenv("TZ", "UTC", 1);
  tzset();
  const bench::TempStore store("pos-register-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    must(db::conn_execute_batch(*guard, R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 22000)
INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status,
                   tax_amount, tax_amount_cents, discount_amount, discount_amount_cents)
SELECT i, datetime('2025-06-01 08:00:00', '+' || (i * 2) || ' seconds'), 'till', 12, 1200, 1,
       CASE WHEN i % 11 = 0 THEN 'unpaid' ELSE 'paid' END, 2, 200, 0.5, 50 FROM n;
INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, subtotal_before_tax_cents, included_tax_cents,
                                added_tax_cents, fiscal_charge_cents, total_tax_cents)
SELECT id, 1, 'MA', 1000, 0, 200, 10, 200 FROM sales;
INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, inclusive, kind)
SELECT id, 'v' || (id % 3), 'VAT', 10 + (id % 3) * 5, 1000, 190, id % 2, 'tax' FROM sales;
INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, inclusive, kind)
SELECT id, 's', 'Stamp', 0.25, 1000, 10, 0, 'fiscal_charge' FROM sales;
COMMIT;)"),
         "seed");
  }
  const auto paid = [&] {
    auto guard = must(database.conn(), "lock");
    return must(db::query_row(*guard, "SELECT COUNT(*) FROM sales WHERE payment_status = 'paid'", {}, db::read_int64),
                "count");
  }();
  must(register_shifts::db_create_register_shift(database, "S-1", "2025-06-01 07:00:00", 100, "bench"), "open");
  std::printf("seeded %lld paid sales (22,000 in all), 2 tax lines each, in %.1f s\n", static_cast<long long>(paid),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const auto now = std::chrono::system_clock::now();
  const std::string start = register_shifts::window_start_utc("2025-06-01 07:00:00");
  const std::string end = register_shifts::utc_time_text(now);
  std::int64_t plain_count = 0;
  std::vector<PlainLine> plain_lines;
  register_shifts::XReportRecord answered;
  {
    // Prepared under the lock; run by hand with the lock free, as the
    // operation takes it itself.
    std::optional<RawStatement> totals, breakdown;
    {
      auto guard = must(database.conn(), "lock");
      sqlite3* raw = guard->handle();
      totals.emplace(raw, kTotalsSql);
      breakdown.emplace(raw, kBreakdownSql);
    }
    const auto ms = medians(
        [&] { answered = must(register_shifts::db_generate_x_report(database, "S-1", now), "x report"); },
        [&] {
          auto* s = totals->run({start, end});
          if (sqlite3_step(s) == SQLITE_ROW) plain_count = sqlite3_column_int64(s, 2);
          auto* b = breakdown->run({start, end});
          plain_lines.clear();
          while (sqlite3_step(b) == SQLITE_ROW)
            plain_lines.push_back(PlainLine{reinterpret_cast<const char*>(sqlite3_column_text(b, 0)),
                                            reinterpret_cast<const char*>(sqlite3_column_text(b, 3)),
                                            sqlite3_column_double(b, 1), sqlite3_column_int(b, 2) != 0,
                                            sqlite3_column_int64(b, 4), sqlite3_column_int64(b, 5)});
        });
    if (answered.sale_count != plain_count || answered.tax_breakdown.size() != plain_lines.size())
      die("the report and the plain statements disagree");
    report("generate_x_report, 20,000 paid sales", ms,
           std::to_string(answered.sale_count) + " sales, " + std::to_string(plain_lines.size()) + " breakdown lines");
  }

  // A year of 10 daily recurring expenses written by the expense list
  // (which then reads every row back), beside a plain batch insert of the
  // same 3,650 rows in one transaction.
  {
    const auto today = date::year_month_day{std::chrono::floor<date::days>(now)};
    const auto first = date::year_month_day{date::sys_days{today} - date::days{365}};
    const auto text_of = [](date::year_month_day d) {
      char out[16];
      std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                    static_cast<unsigned>(d.day()));
      return std::string(out);
    };
    std::vector<std::string> days;
    for (auto d = date::sys_days{first} + date::days{1}; d <= date::sys_days{today}; d += date::days{1})
      days.push_back(text_of(date::year_month_day{d}));
    {
      auto guard = must(database.conn(), "lock");
      for (int t = 0; t < 10; ++t)
        must(db::conn_execute(*guard,
                              "INSERT INTO expenses (expense_id, date, category, description, amount, amount_cents, "
                              "payment_method, recurring, recurring_period, notes, created_by) VALUES "
                              "(?1, ?2, 'Rent', 'Daily', 12.5, 1250, 'cash', 1, 'daily', 'bench', 'bench')",
                              {"T" + std::to_string(t), text_of(first)}),
             "template");
    }
    std::optional<RawStatement> insert;
    {
      auto guard = must(database.conn(), "lock");
      insert.emplace(guard->handle(),
                     "INSERT OR IGNORE INTO expenses (expense_id, date, category, description, amount, amount_cents, "
                     "payment_method, recurring, recurring_period, notes, created_by, recurring_source_expense_id, "
                     "generated_automatically) VALUES (?1, ?2, 'Rent', 'Daily', 12.5, 1250, 'cash', 0, NULL, 'bench', "
                     "'bench', ?3, 1)");
    }
    std::size_t listed = 0;
    const auto ms = medians_after_reset(
        [&] { listed = must(register_shifts::get_all_expenses(database, now), "expense list").size(); },
        [&] {
          auto guard = must(database.conn(), "lock");
          sqlite3* raw = guard->handle();
          sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
          for (int t = 0; t < 10; ++t) {
            const std::string source = "T" + std::to_string(t);
            for (const auto& day : days) {
              const std::string id = source + "::" + day;
              sqlite3_stmt* s = insert->run({id, day});
              sqlite3_bind_text(s, 3, source.data(), static_cast<int>(source.size()), SQLITE_TRANSIENT);
              if (sqlite3_step(s) != SQLITE_DONE) die(sqlite3_errmsg(raw));
            }
          }
          if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(raw));
        },
        [&] {
          auto guard = must(database.conn(), "lock");
          must(db::conn_execute(*guard, "DELETE FROM expenses WHERE generated_automatically = 1", {}), "reset");
        });
    if (listed != 10 + 10 * days.size()) die("the expense list did not write a year of occurrences");
    report("get_all_expenses, 10 daily templates, 1 year", ms,
           std::to_string(10 * days.size()) + " occurrences written, " + std::to_string(listed) + " rows listed");
  }

  return 0;
}
