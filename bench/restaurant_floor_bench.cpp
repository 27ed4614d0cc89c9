// The floor plan of a busy dining room: 300 tables on 5 floors and 200,000
// closed table sessions behind them. `get_floor_tables` for one floor of 60
// tables end to end (argument text parsed, dispatched to a command worker,
// session guard, the read, the JSON answer text handed back) beside the very
// SELECT it runs, caught with SQLite's trace and run by hand on the same
// connection with the SQLite C API, each column copied out. Each figure is the
// median of 5 runs of 200 calls after one warm-up; the ratio is operation /
// plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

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
#include "restaurant/session_transfer.hpp"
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

// A seated table with an open order linked both ways to its session.
Result<void> seat_with_order(db::Connection& c, std::int64_t table_id) {
  TRY(db::conn_execute(c, "INSERT INTO restaurant_orders (public_id, table_id, server_id) VALUES (?1, ?2, 1)",
                       {"live-" + std::to_string(table_id), table_id}));
  const auto order_id = db::last_insert_rowid(c);
  TRY(db::conn_execute(c,
                       "INSERT INTO table_sessions (table_id, restaurant_order_id, server_id, guest_count) "
                       "VALUES (?1, ?2, 1, 4)",
                       {table_id, order_id}));
  TRY(db::conn_execute(c, "UPDATE restaurant_orders SET table_session_id = ?1 WHERE id = ?2",
                       {db::last_insert_rowid(c), order_id}));
  return {};
}

void step_done(sqlite3* raw, sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) die(sqlite3_errmsg(raw));
}

void exec_raw(sqlite3* raw, const char* sql) {
  if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(raw));
}

// The statements of a transfer with an order, written by hand on the raw
// handle and run in one transaction: the seating's lookups, the close, the
// new session, the order moved and linked, its event and the read-back.
struct PlainTransfer {
  explicit PlainTransfer(sqlite3* raw)
      : raw(raw),
        source(raw, "SELECT id, restaurant_order_id, server_id, guest_count FROM table_sessions "
                    "WHERE table_id = ?1 AND closed_at IS NULL"),
        occupied(raw, "SELECT id FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL"),
        table(raw, "SELECT 1 FROM floor_tables WHERE id = ?1"),
        close(raw, "UPDATE table_sessions SET closed_at = datetime('now') WHERE id = ?1"),
        insert(raw, "INSERT INTO table_sessions (table_id, server_id, guest_count, transferred_from_session_id) "
                    "VALUES (?1, ?2, ?3, ?4)"),
        move(raw, "UPDATE restaurant_orders SET table_id = ?1, table_session_id = ?2, updated_at = datetime('now') "
                  "WHERE id = ?3"),
        link(raw, "UPDATE table_sessions SET restaurant_order_id = ?1 WHERE id = ?2"),
        event(raw, "INSERT INTO restaurant_order_events (order_id, event_type, event_payload_json, actor_user_id, "
                   "actor_role, actor_name_at_event) VALUES (?1, 'table_transferred', ?2, 1, 'manager', "
                   "'Bench manager')"),
        back(raw, "SELECT id, table_id, restaurant_order_id, server_id, guest_count, opened_at, closed_at, "
                  "transferred_from_session_id, merged_from_session_ids_json, reservation_id, created_at "
                  "FROM table_sessions WHERE id = ?1") {}

  void run(std::int64_t from, std::int64_t to) {
    exec_raw(raw, "BEGIN IMMEDIATE");
    auto* s = source.run({from});
    if (sqlite3_step(s) != SQLITE_ROW) die("no source seating");
    const std::int64_t source_id = sqlite3_column_int64(s, 0);
    const std::int64_t order_id = sqlite3_column_int64(s, 1);
    const std::int64_t server_id = sqlite3_column_int64(s, 2);
    const std::int64_t guests = sqlite3_column_int64(s, 3);
    if (sqlite3_step(occupied.run({to})) != SQLITE_DONE) die("target occupied");
    if (sqlite3_step(table.run({to})) != SQLITE_ROW) die("no target table");
    step_done(raw, close.run({source_id}));
    step_done(raw, insert.run({to, server_id, guests, source_id}));
    const std::int64_t new_id = sqlite3_last_insert_rowid(raw);
    step_done(raw, move.run({to, new_id, order_id}));
    step_done(raw, link.run({order_id, new_id}));
    const std::string payload = "{\"from_table_id\":" + std::to_string(from) + ",\"new_session_id\":" +
                                std::to_string(new_id) + ",\"source_session_id\":" + std::to_string(source_id) +
                                ",\"to_table_id\":" + std::to_string(to) + "}";
    step_done(raw, event.run({order_id, payload}));
    auto* b = back.run({new_id});
    if (sqlite3_step(b) != SQLITE_ROW) die("read back");
    std::size_t cells = 0;
    for (int i = 0; i < sqlite3_column_count(b); ++i) cells += text_or_none(b, i).has_value();
    if (cells == 0) die("empty row");
    exec_raw(raw, "COMMIT");
  }

  sqlite3* raw;
  RawStatement source, occupied, table, close, insert, move, link, event, back;
};

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-restaurant-floor-bench");
  db::Database database = store.open();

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

  // Transfer of a seating with its order, back and forth between two tables
  // on the same 200,000 closed sessions: the command end to end and the
  // operation alone, each beside the same statements in one raw transaction
  // (tables 291/292 for the command, 293/294 for the operation, 295/296 by hand).
  {
    auto guard = must(database.conn(), "lock");
    for (const std::int64_t t : {291, 293, 295})
      if (auto seated = seat_with_order(*guard, t); !seated) die("seat: " + seated.error().message);
  }
  std::unique_ptr<PlainTransfer> plain_transfer;
  {
    auto guard = must(database.conn(), "lock");
    plain_transfer = std::make_unique<PlainTransfer>(guard->handle());
  }
  bool plain_forth = true;
  const auto plain_run = [&] {
    for (int i = 0; i < kCallsPerRun; ++i, plain_forth = !plain_forth) {
      auto guard = must(database.conn(), "lock");
      plain_transfer->run(plain_forth ? 295 : 296, plain_forth ? 296 : 295);
    }
  };
  bool command_forth = true;
  const auto by_command = medians(
      [&] {
        for (int i = 0; i < kCallsPerRun; ++i, command_forth = !command_forth)
          call(dispatcher, "restaurant_transfer_table_session",
               command_forth ? R"({"fromTableId":291,"toTableId":292})" : R"({"fromTableId":292,"toTableId":291})");
      },
      plain_run);
  report("restaurant_transfer_table_session (command)", by_command,
         "a seating with its order, 9 statements between BEGIN and COMMIT, " + std::to_string(kCallsPerRun) + " calls");
  const restaurant::ActingUser actor{1, "Bench manager", "manager"};
  bool operation_forth = true;
  const auto by_operation = medians(
      [&] {
        for (int i = 0; i < kCallsPerRun; ++i, operation_forth = !operation_forth)
          must(restaurant::db_restaurant_transfer_table_session(database, actor, operation_forth ? 293 : 294,
                                                                operation_forth ? 294 : 293),
               "transfer");
      },
      plain_run);
  report("  of which the operation", by_operation, std::to_string(kCallsPerRun) + " transfers");
  plain_transfer.reset();
  return 0;
}
