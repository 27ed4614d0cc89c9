// Staff figures over a year of trading: 50 active cashiers (and 5 inactive),
// 200,000 sales over 365 days with a voided line on every 50th and every
// 40th refunded, one completed shift a day each, and monthly targets.
// `cashier_performance_all` (the body of `get_team_performance`) for "this
// month" and for a 366-day range is set beside its base in plain SQL on the
// same connection: the users load, the four grouped aggregates and the
// targets query, prepared once with the SQLite C API. Each figure is the
// median of 5 runs after one warm-up; the ratio is operation / plain SQL.
// The signal engine runs in whatever form is installed (here its first form).
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "db/statement.hpp"
#include "plain_sql.hpp"
#include "staff/performance.hpp"
#include "staff/period.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsersSql =
    "SELECT id, name, role, pin, pin_length, active, created_at FROM users ORDER BY name";
constexpr const char* kTargetsSql = "SELECT user_id, amount FROM user_targets WHERE granularity = ?1";

struct Plain {
  std::optional<RawStatement> users, sales, voids, refunds, hours, targets;
};

std::string in_window(const char* column) { return staff::in_window_sql(column, 1); }

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-staff-performance-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    must(db::conn_execute_batch(*guard, R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 55)
INSERT INTO users (name, role, active) SELECT 'staff ' || printf('%03d', 56 - i), 'cashier', i <= 50 FROM n;
WITH RECURSIVE s(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM s WHERE k < 199999)
INSERT INTO sales (device_id, total_amount, items_count, cashier_id, timestamp, payment_status, discount_amount)
SELECT 'till', 5 + (k % 97), 1 + (k % 4), 1 + (k % 50),
       datetime('2026-03-01 09:00:00', '-' || (k % 365) || ' days', '+' || (k % 600) || ' minutes'),
       CASE WHEN k % 40 = 0 THEN 'refunded' WHEN k % 333 = 0 THEN NULL ELSE 'paid' END, (k % 3)
FROM s;
INSERT INTO products (id, barcode, name, price) VALUES (1, 'b', 'p', 1);
INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, item_status)
SELECT id, 1, 'b', 'p', 1, 1, 1, 'voided' FROM sales WHERE id % 50 = 0;
WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 364)
INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, work_hours, status)
SELECT u.id, u.name, strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-03-01 08:00:00', '-' || d.k || ' days'),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-03-01 16:00:00', '-' || d.k || ' days'), 8, 'completed'
FROM users u, d WHERE u.active = 1;
INSERT INTO user_targets (user_id, granularity, amount) SELECT id, 'monthly', 20000 FROM users;
COMMIT;
ANALYZE;)"),
         "seed");
  }
  const auto count = [&](const char* sql) {
    auto guard = must(database.conn(), "lock");
    return static_cast<long long>(must(db::query_row(*guard, sql, {}, db::read_int64), "count"));
  };
  std::printf("seeded %lld users, %lld sales, %lld voided lines, %lld shifts in %.1f s\n",
              count("SELECT COUNT(*) FROM users"), count("SELECT COUNT(*) FROM sales"),
              count("SELECT COUNT(*) FROM sale_items"), count("SELECT COUNT(*) FROM time_shifts"),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const staff::Instant now = staff::parse_rfc3339("2026-03-01T10:00:00Z").value();
  Plain plain;
  {
    auto guard = must(database.conn(), "lock");
    sqlite3* raw = guard->handle();
    plain.users.emplace(raw, kUsersSql);
    plain.sales.emplace(raw, "SELECT cashier_id, COALESCE(SUM(total_amount), 0.0), COUNT(*), "
                             "COALESCE(SUM(items_count), 0), COALESCE(SUM(discount_amount), 0.0) FROM sales "
                             "WHERE cashier_id IS NOT NULL AND " + in_window("timestamp") +
                             " AND (payment_status IS NULL OR payment_status = 'paid') GROUP BY cashier_id");
    plain.voids.emplace(raw, "SELECT s.cashier_id, COUNT(*) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                             "WHERE s.cashier_id IS NOT NULL AND " + in_window("s.timestamp") +
                             " AND si.item_status = 'voided' GROUP BY s.cashier_id");
    plain.refunds.emplace(raw, "SELECT cashier_id, COUNT(*) FROM sales WHERE cashier_id IS NOT NULL AND " +
                                   in_window("timestamp") + " AND payment_status = 'refunded' GROUP BY cashier_id");
    plain.hours.emplace(raw, "SELECT user_id, COALESCE(SUM(work_hours), 0.0) FROM time_shifts "
                             "WHERE status = 'completed' AND " + in_window("clock_in") + " GROUP BY user_id");
    plain.targets.emplace(raw, kTargetsSql);
  }

  const struct {
    const char* what;
    staff::Period period;
  } cases[] = {
      {"get_team_performance (this_month)", staff::Period::of(staff::PeriodKind::ThisMonth)},
      {"get_team_performance (366-day range)", staff::Period::custom_range("2025-02-28", "2026-03-01")},
  };
  for (const auto& c : cases) {
    const auto window = staff::period_window(c.period, now).value();
    const staff::WindowBounds b = staff::window_bounds(window.start, window.end);
    const std::vector<std::variant<std::int64_t, std::string>> bounds = {b.loose_start, b.loose_end, b.start, b.end};
    const auto granularity = staff::period_granularity(c.period);
    std::vector<staff::PerformanceRecord> records;
    std::unordered_map<std::int64_t, double> totals;
    const auto ms = medians(
        [&] { records = must(staff::cashier_performance_all(database, c.period, now), "team"); },
        [&] {
          totals.clear();
          auto* u = plain.users->run({});
          while (sqlite3_step(u) == SQLITE_ROW) {
            const auto name = text_or_none(u, 1), role = text_or_none(u, 2), created = text_or_none(u, 6);
            if (sqlite3_column_int64(u, 5) != 0 && name && role) totals[sqlite3_column_int64(u, 0)];
          }
          auto guard = must(database.conn(), "lock");
          for (auto* statement : {&plain.sales, &plain.voids, &plain.refunds, &plain.hours}) {
            auto* s = (*statement)->run(bounds);
            const bool is_sales = statement == &plain.sales;
            while (sqlite3_step(s) == SQLITE_ROW) {
              const auto it = totals.find(sqlite3_column_int64(s, 0));
              if (it != totals.end() && is_sales) it->second = sqlite3_column_double(s, 1);
            }
          }
          if (granularity) {
            auto* t = plain.targets->run({*granularity});
            while (sqlite3_step(t) == SQLITE_ROW) (void)sqlite3_column_double(t, 1);
          }
        });
    if (records.size() != totals.size()) die("the operation and plain SQL disagree on the users");
    for (const auto& r : records) {
      if (r.sales_total != totals[r.user_id]) die("the operation and plain SQL disagree on the sales");
    }
    report(c.what, ms, std::to_string(records.size()) + " active users");
  }
  return 0;
}
