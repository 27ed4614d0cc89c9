// The floor plan of a busy dining room: 300 tables on 5 floors and 200,000
// closed table sessions behind them. `get_floor_tables` for one floor of 60
// tables end to end (argument text parsed, dispatched to a command worker,
// session guard, the read, the JSON answer text handed back) beside the very
// SELECT it runs, caught with SQLite's trace and run by hand on the same
// connection with the SQLite C API, each column copied out. Each figure is the
// median of 5 runs of 200 calls after one warm-up; the ratio is operation /
// plain SQL.
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands/dispatch.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "plain_sql.hpp"
#include "restaurant/floor_table_store.hpp"
#include "restaurant/restaurant_commands.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr int kFloors = 5;
constexpr int kTablesPerFloor = 60;
constexpr int kClosedSessions = 200'000;
constexpr int kCallsPerRun = 200;

// Floors 1..5 with 60 tables each (numbers 1..60 on every floor, some of
// them serving or merged), and 200,000 closed sessions spread over the
// tables, one every 5 minutes back from now.
Result<void> seed(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("INSERT INTO users (id, name, role) VALUES (1, 'Bench manager', 'manager')"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
          "INSERT INTO floors (id, name, sort_order) SELECT i, 'Floor ' || i, i FROM n"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
          "INSERT INTO floor_tables (id, number, name, capacity, shape, status, floor_id, x, y, width, height, "
          "rotation, merged_with, current_order_id, current_guests, seated_at, server_id, server_name, color, notes) "
          "SELECT i, (i - 1) % 60 + 1, 'Table ' || i, 2 + i % 6, CASE i % 3 WHEN 0 THEN 'round' ELSE 'square' END, "
          "CASE i % 7 WHEN 0 THEN 'occupied' WHEN 1 THEN 'cleaning' ELSE 'available' END, (i - 1) / 60 + 1, "
          "(i % 10) * 12.5, (i % 6) * 15.25, 12, 12, (i % 4) * 45, CASE WHEN i % 7 = 0 THEN '[' || (i + 1) || ']' "
          "ELSE '[]' END, CASE WHEN i % 7 = 0 THEN 'R-' || i ELSE '' END, i % 7, '', i % 5, 'Server ' || (i % 5), "
          "'#33aa' || (i % 10) || '0', '' FROM n"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
          "INSERT INTO table_sessions (table_id, server_id, guest_count, opened_at, closed_at, created_at) "
          "SELECT (i - 1) % 300 + 1, 1, 1 + i % 6, datetime('now', '-' || (i * 5 + 60) || ' minutes'), "
          "datetime('now', '-' || (i * 5) || ' minutes'), datetime('now', '-' || (i * 5 + 60) || ' minutes') FROM n"));
  TRY(run("COMMIT"));
  TRY(run("ANALYZE"));
  return {};
}

// One call through the dispatcher, waiting for its answer text.
std::string call(commands::CommandDispatcher& dispatcher, const std::string& name, const std::string& body) {
  auto promise = std::make_shared<std::promise<Result<std::string>>>();
  auto future = promise->get_future();
  auto parsed = must(json::parse_json_value_text(body), "body");
  if (!dispatcher.dispatch({name, std::move(parsed), [promise](Result<std::string> r) { promise->set_value(std::move(r)); }}))
    die(name + " not taken");
  return must(future.get(), name.c_str());
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const auto folder = std::filesystem::temp_directory_path() / ("pos-restaurant-floor-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  db::Database database(must(db::open_store_database(folder / "store.db"), "open"));

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    if (auto seeded = seed(*guard); !seeded) die("seed: " + seeded.error().message);
  }
  std::printf("seeded %d floors, %d tables, %d closed sessions in %.1f s\n", kFloors, kFloors * kTablesPerFloor,
              kClosedSessions, std::chrono::duration<double>(Clock::now() - seeding).count());

  commands::SessionStore session;
  session.set({1, "Bench manager", "manager", true});
  commands::AppServices services;
  services.db = &database;
  services.session = &session;
  commands::CommandTable table;
  restaurant::register_floor_commands(table);
  restaurant::register_table_session_commands(table);
  commands::CommandDispatcher dispatcher(services, std::move(table), 4);

  struct Figure {
    const char* name;
    std::function<std::string()> run;  // one call; answers a short summary
  };
  const std::vector<Figure> figures = {
      {"get_floor_tables, one floor of 60 tables",
       [&] {
         const auto answer = call(dispatcher, "get_floor_tables", R"({"floorId":3})");
         return std::to_string(answer.size()) + " bytes of JSON";
       }},
      // Where the time of the call goes: the read alone, and the read with
      // its JSON text, beside the same SELECT.
      {"  of which the read",
       [&] {
         return std::to_string(must(restaurant::db_get_floor_tables(database, 3), "read").size()) + " tables";
       }},
      {"  of which the read and its JSON text",
       [&] {
         const auto text = json::to_text(must(restaurant::db_get_floor_tables(database, 3), "read"));
         return std::to_string(text.size()) + " bytes of JSON";
       }},
      // Transfer of a table session: its figure goes here, beside the
      // statements it runs, on the same 200,000 closed sessions.
  };
  for (const auto& figure : figures) {
    std::string summary;
    const auto sql = statements_of(database, [&] { summary = figure.run(); });
    const auto plain = bench::prepare_all(database, sql);
    const auto ms = medians(
        [&] {
          for (int i = 0; i < kCallsPerRun; ++i) figure.run();
        },
        [&] {
          for (int i = 0; i < kCallsPerRun; ++i) {
            auto guard = must(database.conn(), "lock");
            run_plain(plain);
          }
        });
    report(figure.name, ms,
           summary + ", " + std::to_string(sql.size()) + " statement(s), " + std::to_string(kCallsPerRun) + " calls");
  }
  std::filesystem::remove_all(folder);
  return 0;
}
