// The restock recommendations and a page of the expiry risk board on a shop
// of 100,000 products and 1,000,000 sale lines (spread over the last 90
// days), through the operations behind `get_restock_recommendations` and
// `get_expiry_risk_board`, beside the very statements each operation runs,
// caught with SQLite's trace and run by hand on the same connection with
// the SQLite C API. Each figure is the median of 5 runs after one warm-up;
// the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/statement.hpp"
#include "plain_sql.hpp"
#include "schema/init_schema.hpp"
#include "stock/expiry_board_store.hpp"
#include "stock/restock_store.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kProducts = 100'000;
constexpr std::int64_t kSaleLines = 1'000'000;

// Products with stock 0..39 against a minimum of 5 (so about a quarter need
// restocking), a dated product record on every fourth, one dated batch on
// every second, a zone for every third; one sale of one line a product,
// round-robin, one every 7.8 seconds back from now.
Result<void> seed(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("INSERT INTO suppliers (id, name) VALUES (1, 'Bench supplier')"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
          "INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity, "
          "min_stock, category, supplier_id, expiry_date) "
          "SELECT i, 'P' || i, 'Product ' || i, 5, 500, (50 + i % 300) / 100.0, 50 + i % 300, i % 40, 5, "
          "'Category ' || (i % 20), CASE WHEN i % 5 = 0 THEN 1 END, "
          "CASE WHEN i % 4 = 0 THEN date('now', (i % 400 - 30) || ' days') END FROM n"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 2 FROM n WHERE i < 100000) "
          "INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity, received_date, supplier_id, "
          "storage_zone_id) SELECT 'P' || i, 'B' || i, date('now', (i % 200 - 20) || ' days'), i % 7, "
          "date('now', '-60 days'), 1, CASE WHEN i % 10 = 0 THEN 'freezer' END FROM n"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 3 FROM n WHERE i < 100000) "
          "INSERT INTO product_storage (product_barcode, zone_id) "
          "SELECT 'P' || i, CASE i % 2 WHEN 0 THEN 'sales-floor' ELSE 'cold-storage' END FROM n"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
          "INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status) "
          "SELECT i, datetime('now', '-' || (i * 78 / 10) || ' seconds'), 'till-1', 5, 500, 1, "
          "CASE WHEN i % 50 = 0 THEN 'unpaid' ELSE 'paid' END FROM n"));
  TRY(run("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
          "item_status) SELECT id, (id % 100000) + 1, 'P' || ((id % 100000) + 1), 'x', 1 + id % 3, 5, 5, "
          "CASE WHEN id % 97 = 0 THEN 'voided' ELSE 'pending' END FROM sales"));
  TRY(run("COMMIT"));
  TRY(run("ANALYZE"));
  return {};
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-stock-levels-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    if (auto seeded = seed(*guard); !seeded) die("seed: " + seeded.error().message);
  }
  std::printf("seeded %lld products, %lld sale lines in %.1f s\n", static_cast<long long>(kProducts),
              static_cast<long long>(kSaleLines), std::chrono::duration<double>(Clock::now() - seeding).count());

  const auto now = std::chrono::system_clock::now();
  struct Figure {
    const char* name;
    std::function<std::string()> run;  // answers a short summary
  };
  const std::vector<Figure> figures = {
      {"restock recommendations",
       [&] {
         return std::to_string(must(stock::db_get_restock_recommendations(database, now), "restock").size()) +
                " products";
       }},
      {"expiry board, first page of 60",
       [&] {
         const auto board = must(stock::db_get_expiry_risk_board(database, {}, now), "board");
         return std::to_string(board.get("items")->as_array().size()) + " items of " +
                std::to_string(board.get("matching")->as_uint());
       }},
      {"expiry board, page of 400 at offset 2000",
       [&] {
         const auto board =
             must(stock::db_get_expiry_risk_board(database, {.horizon_days = 90, .limit = 400, .offset = 2000}, now),
                  "board");
         return std::to_string(board.get("items")->as_array().size()) + " items of " +
                std::to_string(board.get("matching")->as_uint());
       }},
      {"expiry board, one zone and a search",
       [&] {
         const auto board = must(stock::db_get_expiry_risk_board(
                                     database, {.zone_id = std::string("freezer"), .search = std::string("Category 1")}, now),
                                 "board");
         return std::to_string(board.get("items")->as_array().size()) + " items of " +
                std::to_string(board.get("matching")->as_uint());
       }},
  };
  for (const auto& figure : figures) {
    std::string summary;
    const auto sql = statements_of(database, [&] { summary = figure.run(); });
    const auto plain = bench::prepare_all(database, sql);
    const auto ms = medians([&] { figure.run(); },
                            [&] {
                              auto guard = must(database.conn(), "lock");
                              run_plain(plain);
                            });
    report(figure.name, ms, summary + ", " + std::to_string(sql.size()) + " statements");
  }
  return 0;
}
