// The team's live status over a year of worked time: 50 active users (and 5
// inactive ones), one shift a day each for 365 days, four clock events a day
// each, and 40 shifts open now. `compute_team_live_status` for one day is set
// beside the users load and its three queries run by hand on the same
// connection with the SQLite C API (prepared once, values copied out of each
// row). Then the team's completed shifts over the last 30 days through
// `db_get_team_shift_history`. Each figure is the median of 5 runs after one
// warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/statement.hpp"
#include "json/value.hpp"
#include "plain_sql.hpp"
#include "staff/live_status.hpp"
#include "staff/rfc3339.hpp"
#include "staff/shift_history_store.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsersSql =
    "SELECT id, name, role, pin, pin_length, active, created_at FROM users ORDER BY name";
constexpr const char* kLastEntrySql =
    "SELECT user_id, entry_type FROM (SELECT user_id, entry_type, ROW_NUMBER() OVER (PARTITION BY user_id "
    "ORDER BY timestamp DESC, id DESC) AS rn FROM time_entries) WHERE rn = 1";
constexpr const char* kActiveSql =
    "SELECT id, user_id, clock_in, break_hours, COALESCE(breaks_json, '[]') FROM time_shifts WHERE status = 'active'";
constexpr const char* kCompletedSql =
    "SELECT user_id, COALESCE(SUM(work_hours), 0.0), COALESCE(SUM(break_hours), 0.0), "
    "COALESCE(SUM(overtime_hours), 0.0), MIN(clock_in) FROM time_shifts WHERE status = 'completed' "
    "AND clock_in >= ?1 AND clock_in <= ?2 GROUP BY user_id";

struct PlainStatus {
  std::string status = "clocked_out";
  std::optional<std::int64_t> shift_id;
  std::optional<std::string> clock_in;
  double break_hours = 0, work = 0, breaks = 0, overtime = 0;
  std::optional<std::string> first;
};

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-time-clock-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    must(db::conn_execute_batch(*guard, R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 55)
INSERT INTO users (name, role, active) SELECT 'staff ' || printf('%03d', 56 - i), 'cashier', i <= 50 FROM n;
WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 364)
INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, breaks_json, total_hours, break_hours, work_hours,
                         overtime_hours, status)
SELECT u.id, u.name,
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-03-01 08:00:00', '-' || (d.k + 1) || ' days',
                '+' || (u.id % 60) || ' minutes'),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-03-01 16:30:00', '-' || (d.k + 1) || ' days'),
       '[{"start":"x","end":"y"}]', 8.5, 0.5, 8, 0.25, 'completed'
FROM users u, d;
INSERT INTO time_shifts (user_id, user_name, clock_in, breaks_json, break_hours, status)
SELECT id, name, '2026-03-01T08:00:00+00:00', '[{"start":"2026-03-01T09:00:00Z"}]', 0.25, 'active'
FROM users WHERE id <= 40;
WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 364),
     e(j, kind) AS (VALUES (0, 'clock_in'), (1, 'break_start'), (2, 'break_end'), (3, 'clock_out'))
INSERT INTO time_entries (user_id, user_name, entry_type, timestamp)
SELECT u.id, u.name, e.kind,
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-03-01 08:00:00', '-' || d.k || ' days', '+' || (e.j * 3) || ' hours')
FROM users u, d, e;
COMMIT;)"),
         "seed");
  }
  const auto count = [&](const char* sql) {
    auto guard = must(database.conn(), "lock");
    return static_cast<long long>(must(db::query_row(*guard, sql, {}, db::read_int64), "count"));
  };
  std::printf("seeded %lld users, %lld shifts, %lld time entries in %.1f s\n", count("SELECT COUNT(*) FROM users"),
              count("SELECT COUNT(*) FROM time_shifts"), count("SELECT COUNT(*) FROM time_entries"),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const staff::Instant day_start = staff::parse_rfc3339("2026-02-27T00:00:00Z").value();
  const staff::Instant day_end = staff::parse_rfc3339("2026-02-27T23:59:59.999Z").value();
  const std::string start_text = staff::write_rfc3339_utc(day_start), end_text = staff::write_rfc3339_utc(day_end);

  std::optional<RawStatement> users, last, active, completed;
  {
    auto guard = must(database.conn(), "lock");
    sqlite3* raw = guard->handle();
    users.emplace(raw, kUsersSql);
    last.emplace(raw, kLastEntrySql);
    active.emplace(raw, kActiveSql);
    completed.emplace(raw, kCompletedSql);
  }
  std::vector<staff::StaffLiveStatus> answered;
  std::unordered_map<std::int64_t, PlainStatus> plain;
  const auto ms = medians(
      [&] { answered = must(staff::compute_team_live_status(database, day_start, day_end), "live status"); },
      [&] {
        plain.clear();
        auto* u = users->run({});
        while (sqlite3_step(u) == SQLITE_ROW) {
          // The users load copies each row out, as the accounts reader does.
          const auto name = text_or_none(u, 1), role = text_or_none(u, 2), created = text_or_none(u, 6);
          if (sqlite3_column_int64(u, 5) != 0 && name && role) plain[sqlite3_column_int64(u, 0)];
        }
        auto guard = must(database.conn(), "lock");
        auto* l = last->run({});
        while (sqlite3_step(l) == SQLITE_ROW) {
          const auto it = plain.find(sqlite3_column_int64(l, 0));
          if (it != plain.end()) it->second.status = reinterpret_cast<const char*>(sqlite3_column_text(l, 1));
        }
        auto* a = active->run({});
        while (sqlite3_step(a) == SQLITE_ROW) {
          const auto it = plain.find(sqlite3_column_int64(a, 1));
          if (it == plain.end()) continue;
          it->second.shift_id = sqlite3_column_int64(a, 0);
          it->second.clock_in = text_or_none(a, 2);
          it->second.break_hours = sqlite3_column_double(a, 3);
          (void)text_or_none(a, 4);
        }
        auto* c = completed->run({start_text, end_text});
        while (sqlite3_step(c) == SQLITE_ROW) {
          const auto it = plain.find(sqlite3_column_int64(c, 0));
          if (it == plain.end()) continue;
          it->second.work = sqlite3_column_double(c, 1);
          it->second.breaks = sqlite3_column_double(c, 2);
          it->second.overtime = sqlite3_column_double(c, 3);
          it->second.first = text_or_none(c, 4);
        }
      });
  if (answered.size() != plain.size()) die("the operation and plain SQL disagree on the users");
  for (const auto& s : answered)
    if (s.completed_work_hours != plain[s.user_id].work) die("the operation and plain SQL disagree on the hours");
  report("compute_team_live_status (one day)", ms, std::to_string(answered.size()) + " active users");

  json::Value history;
  std::vector<double> runs;
  const auto now = staff::parse_rfc3339("2026-03-01T10:00:00Z").value();
  for (int i = 0; i <= kRuns; ++i) {
    const double taken =
        millis_of([&] { history = must(staff::db_get_team_shift_history(database, 30, now), "history"); });
    if (i > 0) runs.push_back(taken);
  }
  std::ranges::sort(runs);
  std::printf("%-44s operation %9.3f ms   (%zu completed shifts)\n", "get_team_shift_history (30 days)",
              runs[kRuns / 2], history.as_array().size());
  return 0;
}
