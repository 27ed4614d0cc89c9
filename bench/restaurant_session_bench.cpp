// Moving a seated table with its order to another table: the transfer
// operation beside the same statements on the raw SQLite handle in one
// transaction. The floor holds 200 tables and 20,000 finished seatings with
// their orders and events. Each figure times 200 transfers back and forth
// (median of 5 runs after one warm-up); the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "plain_sql.hpp"
#include "restaurant/session_transfer.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using namespace pos::bench;

constexpr int kTables = 200;
constexpr int kHistory = 20'000;
constexpr int kTransfers = 200;

void exec(sqlite3* raw, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) die(sql + ": " + (error ? error : ""));
}

void step_done(sqlite3* raw, sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) die(sqlite3_errmsg(raw));
}

// Tables, a history of closed seatings with closed orders and their events,
// and two live seatings with an open order each: tables 1 and 3.
void seed(db::Database& database) {
  auto guard = must(database.conn(), "lock");
  sqlite3* raw = guard->handle();
  exec(raw, "BEGIN IMMEDIATE");
  exec(raw, "INSERT INTO users (name, role) VALUES ('Bench', 'admin')");
  exec(raw, "INSERT INTO floors (name) VALUES ('Main')");
  RawStatement table(raw, "INSERT INTO floor_tables (number, floor_id) VALUES (?1, 1)");
  for (int i = 1; i <= kTables; ++i) step_done(raw, table.run({std::int64_t{i}}));
  RawStatement order(raw,
                     "INSERT INTO restaurant_orders (public_id, table_id, service_status, payment_status, closed_at) "
                     "VALUES (?1, ?2, 'closed', 'paid', datetime('now'))");
  RawStatement session(raw,
                       "INSERT INTO table_sessions (table_id, restaurant_order_id, server_id, closed_at) "
                       "VALUES (?1, ?2, 1, datetime('now'))");
  RawStatement event(raw,
                     "INSERT INTO restaurant_order_events (order_id, event_type, event_payload_json) "
                     "VALUES (?1, 'table_closed', '{}')");
  for (int i = 0; i < kHistory; ++i) {
    const std::int64_t table_id = 1 + i % kTables;
    step_done(raw, order.run({"hist-" + std::to_string(i), table_id}));
    const std::int64_t order_id = sqlite3_last_insert_rowid(raw);
    step_done(raw, session.run({table_id, order_id}));
    step_done(raw, event.run({order_id}));
  }
  for (const std::int64_t table_id : {1, 3}) {
    exec(raw, "INSERT INTO restaurant_orders (public_id, table_id) VALUES ('live-" + std::to_string(table_id) + "', " +
                  std::to_string(table_id) + ")");
    const auto order_id = std::to_string(sqlite3_last_insert_rowid(raw));
    exec(raw, "INSERT INTO table_sessions (table_id, restaurant_order_id, server_id, guest_count) VALUES (" +
                  std::to_string(table_id) + ", " + order_id + ", 1, 4)");
    exec(raw, "UPDATE restaurant_orders SET table_session_id = last_insert_rowid() WHERE id = " + order_id);
  }
  exec(raw, "COMMIT");
}

// The transfer's statements, written by hand on the raw handle.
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
                   "actor_role, actor_name_at_event) VALUES (?1, 'table_transferred', ?2, 1, 'admin', 'Bench')"),
        back(raw, "SELECT id, table_id, restaurant_order_id, server_id, guest_count, opened_at, closed_at, "
                  "transferred_from_session_id, merged_from_session_ids_json, reservation_id, created_at "
                  "FROM table_sessions WHERE id = ?1") {}

  void run(std::int64_t from, std::int64_t to) {
    exec(raw, "BEGIN IMMEDIATE");
    auto* s = source.run({from});
    if (sqlite3_step(s) != SQLITE_ROW) die("no source");
    const std::int64_t source_id = sqlite3_column_int64(s, 0);
    const std::int64_t order_id = sqlite3_column_int64(s, 1);
    const std::int64_t server_id = sqlite3_column_int64(s, 2);
    const std::int64_t guests = sqlite3_column_int64(s, 3);
    if (sqlite3_step(occupied.run({to})) != SQLITE_DONE) die("occupied");
    if (sqlite3_step(table.run({to})) != SQLITE_ROW) die("no table");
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
    exec(raw, "COMMIT");
  }

  sqlite3* raw;
  RawStatement source, occupied, table, close, insert, move, link, event, back;
};

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const auto folder =
      std::filesystem::temp_directory_path() / ("pos-restaurant-session-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    db::Database database(must(db::open_store_database(folder / "store.db"), "open"));
    seed(database);
    const restaurant::ActingUser actor{1, "Bench", "admin"};

    // The operation moves table 1's seating between tables 1 and 2; the plain
    // statements move table 3's between tables 3 and 4.
    bool forth = true;
    bool plain_forth = true;
    std::unique_ptr<PlainTransfer> plain;
    {
      auto guard = must(database.conn(), "lock");
      plain = std::make_unique<PlainTransfer>(guard->handle());
    }
    const auto ms = medians(
        [&] {
          for (int i = 0; i < kTransfers; ++i, forth = !forth)
            must(restaurant::db_restaurant_transfer_table_session(database, actor, forth ? 1 : 2, forth ? 2 : 1),
                 "transfer");
        },
        [&] {
          for (int i = 0; i < kTransfers; ++i, plain_forth = !plain_forth) {
            auto guard = must(database.conn(), "lock");
            plain->run(plain_forth ? 3 : 4, plain_forth ? 4 : 3);
          }
        });
    report("restaurant_transfer_table_session x200", ms,
           "seating with an order, 20,000 past seatings; per transfer " + std::to_string(ms.first / kTransfers) +
               " ms vs " + std::to_string(ms.second / kTransfers) + " ms");
  }
  std::filesystem::remove_all(folder);
  return 0;
}
