// The shift exception engine over a year of plans and worked time: 50 active
// users, one planned and one worked shift a day each for 365 days (every
// eleventh one late), exceptions already recorded by a first sweep of each
// user. `evaluate_for_user` for one user, unchanged data (the steady state of
// every clock change), is set beside its two window queries run by hand on
// the same connection with the SQLite C API. Median of 5 runs after one
// warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "db/statement.hpp"
#include "plain_sql.hpp"
#include "staff/rfc3339.hpp"
#include "staff/shift_exception_engine.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr const char* kPlansSql =
    "SELECT id, user_id, date, start_time, end_time FROM schedule_shifts WHERE archived = 0 AND user_id IS NOT NULL "
    "AND date >= ?1 AND date <= ?2 AND user_id = ?3 ORDER BY date, start_time, id";
constexpr const char* kShiftsSql =
    "SELECT id, user_id, clock_in, clock_out, status FROM time_shifts WHERE clock_in >= ?1 AND user_id = ?2 "
    "ORDER BY user_id, clock_in, id";

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const bench::TempStore store("pos-exception-engine-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    must(db::conn_execute_batch(*guard, R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO users (name, role, active) SELECT 'staff ' || printf('%03d', i), 'cashier', 1 FROM n;
WITH RECURSIVE d(k) AS (SELECT -7 UNION ALL SELECT k + 1 FROM d WHERE k < 364)
INSERT INTO schedule_shifts (public_id, user_id, date, start_time, end_time)
SELECT 'sch_' || u.id || '_' || d.k, u.id, date('2026-03-01', (-d.k) || ' days'), '09:00', '17:00'
FROM users u, d;
WITH RECURSIVE d(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM d WHERE k < 365)
INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, status)
SELECT u.id, u.name,
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-03-01 09:00:00', '-' || d.k || ' days',
                '+' || CASE WHEN (u.id + d.k) % 11 = 0 THEN 12 ELSE 0 END || ' minutes'),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-03-01 17:00:00', '-' || d.k || ' days'), 'completed'
FROM users u, d;
COMMIT;)"),
         "seed");
  }
  const staff::EngineClock clock{staff::parse_rfc3339("2026-03-01T12:00:00Z").value(), staff::process_shop_zone()};
  for (std::int64_t user = 1; user <= 50; ++user)
    must(staff::evaluate_for_user(database, user, "system", clock), "first run");
  const auto count = [&](const char* sql) {
    auto guard = must(database.conn(), "lock");
    return static_cast<long long>(must(db::query_row(*guard, sql, {}, db::read_int64), "count"));
  };
  std::printf("seeded %lld users, %lld plans, %lld shifts, %lld exceptions in %.1f s\n",
              count("SELECT COUNT(*) FROM users"), count("SELECT COUNT(*) FROM schedule_shifts"),
              count("SELECT COUNT(*) FROM time_shifts"), count("SELECT COUNT(*) FROM shift_exceptions"),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const std::int64_t user = 22;
  std::optional<RawStatement> plans, shifts;
  {
    auto guard = must(database.conn(), "lock");
    plans.emplace(guard->handle(), kPlansSql);
    shifts.emplace(guard->handle(), kShiftsSql);
  }
  std::int64_t recorded = 0;
  std::size_t cells = 0;
  const auto ms =
      medians([&] { recorded = must(staff::evaluate_for_user(database, user, "system", clock), "evaluate"); },
              [&] {
                auto guard = must(database.conn(), "lock");
                auto* p = plans->run({std::string("2026-02-22"), std::string("2026-03-08"), user});
                while (sqlite3_step(p) == SQLITE_ROW)
                  for (int i = 0; i < 5; ++i) cells += text_or_none(p, i).has_value();
                auto* s = shifts->run({std::string("2026-02-22T12:00:00+00:00"), user});
                while (sqlite3_step(s) == SQLITE_ROW)
                  for (int i = 0; i < 5; ++i) cells += text_or_none(s, i).has_value();
              });
  report("evaluate_for_user (one user, two weeks)", ms,
         "newly recorded " + std::to_string(recorded) + ", target ratio <= 2");
  return 0;
}
