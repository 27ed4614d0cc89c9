// Stock counting on a shop of 100,000 products: a snapshot session over the
// whole catalogue (one line per product) and the commit of a reviewed
// session with 10,000 variance lines, each beside plain SQL on the raw
// SQLite handle that writes the same rows in one transaction. Each figure is
// the median of 5 runs after one warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/statement.hpp"
#include "plain_sql.hpp"
#include "schema/init_schema.hpp"
#include "stock/stock_take_commit.hpp"
#include "stock/stock_take_session_store.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr int kProducts = 100'000;
constexpr int kVarianceLines = 10'000;

void exec(sqlite3* raw, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) die(sql + ": " + (error ? error : ""));
}

void seed_products(db::Database& database) {
  auto guard = must(database.conn(), "lock");
  sqlite3* raw = guard->handle();
  exec(raw, "BEGIN IMMEDIATE");
  RawStatement insert(raw,
                      "INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, "
                      "stock_quantity, category) VALUES (?1, ?2, 4.0, 400, 2.5, 250, ?3, ?4)");
  for (int i = 0; i < kProducts; ++i) {
    char barcode[16], name[32];
    std::snprintf(barcode, sizeof barcode, "P%06d", i);
    // Names out of barcode order, so the name order costs a real sort.
    std::snprintf(name, sizeof name, "Item %06d", (i * 7919) % kProducts);
    if (sqlite3_step(insert.run({std::string(barcode), std::string(name), std::int64_t{5 + i % 40},
                                 std::string(i % 3 ? "Grocery" : "Drinks")})) != SQLITE_DONE)
      die(sqlite3_errmsg(raw));
  }
  exec(raw, "COMMIT");
}

// Plain SQL for a snapshot: the session row, every product read in name
// order, one line each.
void plain_snapshot(db::Database& database, const std::string& number) {
  auto guard = must(database.conn(), "lock");
  sqlite3* raw = guard->handle();
  exec(raw, "BEGIN IMMEDIATE");
  RawStatement session(raw,
                       "INSERT INTO stock_take_sessions (session_number, status, started_by, started_at, notes, mode, "
                       "name, assignees_json, priority, scope_json, strategy, approval_required, last_activity_at) "
                       "VALUES (?1, 'open', 'bench', '2026-03-01 10:00:00', '', 'snapshot', 'Bench', '[]', 'normal', "
                       "'{}', 'blind', 1, '2026-03-01 10:00:00')");
  if (sqlite3_step(session.run({number})) != SQLITE_DONE) die(sqlite3_errmsg(raw));
  const std::int64_t session_id = sqlite3_last_insert_rowid(raw);
  RawStatement products(raw, "SELECT id, barcode, name, stock_quantity, category, supplier_id FROM products ORDER BY name");
  RawStatement line(raw,
                    "INSERT INTO stock_take_lines (session_id, product_id, product_barcode, product_name, expected_qty, "
                    "counted_qty, variance, approved, counted) VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, 0, 0)");
  auto* s = products.run({});
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto barcode = *text_or_none(s, 1);
    const auto name = *text_or_none(s, 2);
    auto category = text_or_none(s, 4);
    (void)category;
    if (sqlite3_step(line.run({session_id, sqlite3_column_int64(s, 0), barcode, name, sqlite3_column_int64(s, 3)})) !=
        SQLITE_DONE)
      die(sqlite3_errmsg(raw));
  }
  exec(raw, "COMMIT");
}

// A reviewed session whose first 10,000 products were counted one above
// their stock (every line a variance, every new count above 1).
std::string reviewed_session(db::Database& database, int run) {
  const auto number = "ST-COMMIT-" + std::to_string(run);
  auto guard = must(database.conn(), "lock");
  sqlite3* raw = guard->handle();
  exec(raw, "BEGIN IMMEDIATE");
  exec(raw, "INSERT INTO stock_take_sessions (session_number, status, started_at, mode, name, approval_required) "
            "VALUES ('" + number + "', 'review', '2026-03-01 10:00:00', 'scan', 'Bench', 0)");
  exec(raw, "INSERT INTO stock_take_lines (session_id, product_id, product_barcode, product_name, expected_qty, "
            "counted_qty, variance, approved, counted) SELECT " + std::to_string(sqlite3_last_insert_rowid(raw)) +
            ", id, barcode, name, stock_quantity, stock_quantity + 1, 1, 1, 1 FROM products ORDER BY id LIMIT " +
            std::to_string(kVarianceLines));
  exec(raw, "COMMIT");
  return number;
}

// Plain SQL for a commit: the variance lines read, then per line the
// product's stock and cost read, the adjustment written and the stock moved,
// then the session closed.
void plain_commit(db::Database& database, const std::string& number) {
  auto guard = must(database.conn(), "lock");
  sqlite3* raw = guard->handle();
  exec(raw, "BEGIN IMMEDIATE");
  RawStatement session(raw, "SELECT id FROM stock_take_sessions WHERE session_number = ?1 AND status = 'review'");
  auto* s = session.run({number});
  if (sqlite3_step(s) != SQLITE_ROW) die("no session");
  const std::int64_t session_id = sqlite3_column_int64(s, 0);
  RawStatement lines(raw, "SELECT product_barcode, product_name, expected_qty, counted_qty, variance "
                          "FROM stock_take_lines WHERE session_id = ?1 AND counted = 1 AND variance != 0 ORDER BY id");
  RawStatement current(raw, "SELECT stock_quantity, COALESCE(cost_price, price, 0) * ?1 FROM products WHERE barcode = ?2");
  RawStatement insert(raw,
                      "INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, reason_details, "
                      "quantity_before, quantity_change, quantity_after, cost_impact, adjusted_by, approved_by, "
                      "batch_id) VALUES (?1, ?2, ?3, 'stock_take', ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10)");
  RawStatement move(raw, "UPDATE products SET stock_quantity = ?1 WHERE barcode = ?2 AND stock_quantity = ?3");
  struct Line {
    std::string barcode, name;
    std::int64_t variance;
  };
  std::vector<Line> read;
  auto* l = lines.run({session_id});
  while (sqlite3_step(l) == SQLITE_ROW)
    read.push_back({*text_or_none(l, 0), *text_or_none(l, 1), sqlite3_column_int64(l, 4)});
  std::size_t position = 0;
  for (const auto& line : read) {
    auto* c = current.run({line.variance, line.barcode});
    if (sqlite3_step(c) != SQLITE_ROW) die("no product");
    const std::int64_t before = sqlite3_column_int64(c, 0);
    const double cost = sqlite3_column_double(c, 1);
    auto* i = insert.run({"ADJ_ST_" + number + "_0_" + std::to_string(position++), line.barcode, line.name,
                          "Stock take " + number, before, line.variance, before + line.variance, std::string("x"),
                          std::string("bench"), number});
    sqlite3_bind_double(i, 8, cost);
    if (sqlite3_step(i) != SQLITE_DONE) die(sqlite3_errmsg(raw));
    if (sqlite3_step(move.run({before + line.variance, line.barcode, before})) != SQLITE_DONE)
      die(sqlite3_errmsg(raw));
  }
  exec(raw, "UPDATE stock_take_sessions SET status = 'committed', committed_at = '2026-03-01 10:00:00', "
            "last_activity_at = '2026-03-01 10:00:00' WHERE id = " + std::to_string(session_id));
  exec(raw, "COMMIT");
}

void must_succeed(Result<void> result, const char* what) {
  if (!result) die(std::string(what) + ": " + result.error().message);
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-stock-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  seed_products(database);
  std::printf("seeded %d products in %.1f s\n", kProducts,
              std::chrono::duration<double>(Clock::now() - seeding).count());

  // Snapshot: a new session each run (its number is the clock's milliseconds).
  auto at = std::chrono::system_clock::now();
  int plain_runs = 0;
  const auto snapshot = medians(
      [&] {
        at += std::chrono::milliseconds(1);
        stock::NewStockTakeSession input;
        input.started_by = "bench";
        input.mode = "snapshot";
        must(stock::db_create_stock_take_session(database, input, at), "snapshot");
      },
      [&] { plain_snapshot(database, "PLAIN-" + std::to_string(plain_runs++)); });
  report("snapshot session over 100,000 products", snapshot, "one line per product, name order");

  // Commit: the session is made ready outside the timing.
  std::vector<double> operation, plain;
  int run = 0;
  const auto clock = [] { return std::chrono::system_clock::now(); };
  for (int i = 0; i <= kRuns; ++i) {
    const auto mine = reviewed_session(database, run++);
    const double a = millis_of([&] { must_succeed(stock::db_commit_stock_take_session(database, mine, "bench", clock), "commit"); });
    const auto theirs = reviewed_session(database, run++);
    const double b = millis_of([&] { plain_commit(database, theirs); });
    if (i == 0) continue;  // warm-up
    operation.push_back(a);
    plain.push_back(b);
  }
  report("commit of 10,000 variance lines", {median(operation), median(plain)},
         "adjustment, stock move and handset check per line");

  // The restock list and the expiry board are timed by stock_levels_bench.

  return 0;
}
