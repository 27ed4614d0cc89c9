// A restaurant's evening on a shop with 1,000,000 past sales: 300 open
// counter kitchen orders of 4 lines each, 600 table orders in the kitchen's
// hands, and tables of 4 unpaid orders waiting to be settled.
//
// - `get_kitchen_orders` (the read and its answer text) beside the very
//   SELECT it runs, caught with SQLite's trace and run by hand with the C API;
// - `restaurant_list_active_kitchen_orders` with its limit of 500, the same;
// - settling a 4-sale table (cash, tax off) through `record_restaurant_sale`
//   beside the raw statements a hand-written settlement needs, in one
//   immediate transaction on the same file (WAL, synchronous FULL).
//
// Each figure is the median of 5 runs after one warm-up; the ratio is
// operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "json/json.hpp"
#include "plain_sql.hpp"
#include "restaurant/counter_kitchen_store.hpp"
#include "restaurant/kitchen_order_records.hpp"
#include "restaurant/order_store.hpp"
#include "restaurant/restaurant_sale_recording.hpp"
#include "sales_history_seed.hpp"

namespace {

using namespace pos;
using namespace pos::bench;

constexpr int kCounterOrders = 300;
constexpr int kTableOrders = 600;
constexpr int kReadsPerRun = 20;
// One table per settlement: a warm-up and 5 runs for each side.
constexpr int kTables = 2 * (kRuns + 1);

// Counter kitchen orders on sales 'K1'..'K300' in the four kitchen states,
// each with 4 lines of catalogue products; table orders in the kitchen's
// hands; and tables "B1".."B12" with 4 unpaid sales of 4 lines each.
Result<void> seed_evening(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(db::conn_execute(
      c,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
      "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, table_number, "
      "order_type, kitchen_status, payment_status) SELECT datetime('2026-12-17 18:00:00', '+' || i || ' seconds'), "
      "'till-1', 20.0, 2000, 4, 'K' || i, 'dine_in', CASE i % 4 WHEN 0 THEN 'pending' WHEN 1 THEN 'preparing' "
      "WHEN 2 THEN 'ready' ELSE 'served' END, 'unpaid' FROM n",
      {kCounterOrders}));
  TRY(db::conn_execute(
      c,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
      "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, table_number, "
      "order_type, kitchen_status, payment_status) SELECT datetime('2026-12-17 19:00:00', '+' || i || ' seconds'), "
      "'till-1', 20.0, 2000, 4, 'B' || ((i - 1) / 4 + 1), 'dine_in', 'served', 'unpaid' FROM n",
      {kTables * 4}));
  TRY(run("WITH k(j) AS (VALUES (0), (1), (2), (3)) "
          "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, "
          "unit_price_cents, subtotal, subtotal_cents, item_status, category) "
          "SELECT s.id, p.id, p.barcode, p.name, 1, 5.0, 500, 5.0, 500, 'pending', 'General' "
          "FROM sales s, k JOIN products p ON p.barcode = 'P' || (s.id % 4000 + k.j + 1) "
          "WHERE s.payment_status = 'unpaid' ORDER BY s.id, k.j"));
  TRY(db::conn_execute(
      c,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
      "INSERT INTO restaurant_orders (public_id, service_status, payment_status, order_type, opened_at, "
      "subtotal_cents, total_cents, balance_cents) SELECT 'RO-' || i, CASE i % 4 WHEN 0 THEN 'sent_to_kitchen' "
      "WHEN 1 THEN 'preparing' WHEN 2 THEN 'ready' ELSE 'served' END, 'unpaid', 'dine_in', "
      "datetime('2026-12-17 18:00:00', '+' || i || ' seconds'), 4200, 4200, 4200 FROM n",
      {kTableOrders}));
  TRY(run("COMMIT"));
  return {};
}

std::string table_name(int k) { return "B" + std::to_string(k + 1); }

restaurant::RestaurantSaleRequest cash_settlement(const std::string& table) {
  restaurant::RestaurantSaleRequest request;
  request.table_number = table;
  request.payment.payment_method = "cash";
  request.payment.amount_received = 100.0;
  request.payment.change_given = 20.0;
  request.payment.cashier_id = 1;
  return request;
}

// The settlement written by hand: find the table's unpaid sales, move their
// lines onto the first, write the payment onto it and zero the others.
// Prepared once on the connection's raw handle.
class HandSettlement {
 public:
  explicit HandSettlement(sqlite3* handle)
      : begin_(handle, "BEGIN IMMEDIATE"),
        unpaid_(handle, "SELECT id FROM sales WHERE payment_status = 'unpaid' AND table_number = ?1 ORDER BY id"),
        total_(handle,
               "SELECT COALESCE(SUM(subtotal_cents), 0), COUNT(*) FROM sale_items WHERE sale_id IN "
               "(SELECT id FROM sales WHERE payment_status = 'unpaid' AND table_number = ?1)"),
        move_(handle, "UPDATE sale_items SET sale_id = ?1 WHERE sale_id = ?2"),
        pay_(handle,
             "UPDATE sales SET payment_status = 'paid', kitchen_status = 'completed', payment_method = 'cash', "
             "total_amount = ?2 / 100.0, total_amount_cents = ?2, subtotal = ?2 / 100.0, subtotal_cents = ?2, "
             "items_count = ?3, amount_received = 100.0, amount_received_cents = 10000, change_given = 20.0, "
             "change_given_cents = 2000, cashier_id = 1 WHERE id = ?1"),
        zero_(handle,
              "UPDATE sales SET payment_status = 'paid', kitchen_status = 'completed', payment_method = 'cash', "
              "total_amount = 0, total_amount_cents = 0, subtotal = 0, subtotal_cents = 0, items_count = 0, "
              "cashier_id = 1 WHERE id = ?1"),
        commit_(handle, "COMMIT") {}

  void settle(const std::string& table) {
    step(begin_.run({}));
    std::vector<std::int64_t> ids;
    auto* unpaid = unpaid_.run({table});
    while (sqlite3_step(unpaid) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(unpaid, 0));
    sqlite3_reset(unpaid);
    if (ids.size() != 4) die("table " + table + " has not 4 unpaid sales");
    auto* sum = total_.run({table});
    if (sqlite3_step(sum) != SQLITE_ROW) die("no line total");
    const std::int64_t cents = sqlite3_column_int64(sum, 0);
    const std::int64_t count = sqlite3_column_int64(sum, 1);
    sqlite3_reset(sum);
    for (std::size_t i = 1; i < ids.size(); ++i) step(move_.run({ids[0], ids[i]}));
    step(pay_.run({ids[0], cents, count}));
    for (std::size_t i = 1; i < ids.size(); ++i) step(zero_.run({ids[i]}));
    step(commit_.run({}));
  }

 private:
  static void step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) die(sqlite3_errstr(rc));
    sqlite3_reset(s);
  }

  RawStatement begin_, unpaid_, total_, move_, pay_, zero_, commit_;
};

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  TempStore store("pos-restaurant-orders-bench");
  auto database = store.open();
  {
    auto guard = must(database.conn(), "lock");
    must(seed_sales_history(*guard, SalesHistorySize{.sales = 1'000'000, .returns = 0, .products = 5'000}),
         "seed sales");
    must(seed_evening(*guard), "seed evening");
  }

  // The kitchen queue of counter orders.
  const std::optional<std::string> no_filter;
  const auto kitchen_read = [&] {
    for (int i = 0; i < kReadsPerRun; ++i) {
      auto orders = must(restaurant::db_get_kitchen_orders(database, no_filter), "get_kitchen_orders");
      if (json::to_text(orders).empty()) die("empty answer");
    }
  };
  const auto kitchen_sql = prepare_all(database, statements_of(database, [&] {
    (void)restaurant::db_get_kitchen_orders(database, no_filter);
  }));
  const auto kitchen = medians(kitchen_read, [&] {
    auto guard = must(database.conn(), "lock");
    for (int i = 0; i < kReadsPerRun; ++i) run_plain(kitchen_sql);
  });
  report("get_kitchen_orders x20", kitchen, std::to_string(kCounterOrders) + " orders of 4 lines");

  // The table orders in the kitchen's hands.
  const auto active_read = [&] {
    for (int i = 0; i < kReadsPerRun; ++i) {
      auto orders = must(restaurant::db_restaurant_list_active_kitchen_orders(database, 500), "active kitchen");
      if (json::to_text(orders).empty()) die("empty answer");
    }
  };
  const auto active_sql = prepare_all(database, statements_of(database, [&] {
    (void)restaurant::db_restaurant_list_active_kitchen_orders(database, 500);
  }));
  const auto active = medians(active_read, [&] {
    auto guard = must(database.conn(), "lock");
    for (int i = 0; i < kReadsPerRun; ++i) run_plain(active_sql);
  });
  report("restaurant_list_active_kitchen_orders x20", active, "limit 500 of " + std::to_string(kTableOrders));

  // Settling a table of 4 unpaid sales: each side settles tables of its own.
  int next_table = 0;
  std::unique_ptr<HandSettlement> by_hand;
  {
    auto guard = must(database.conn(), "lock");
    by_hand = std::make_unique<HandSettlement>(guard->handle());
  }
  const auto settle = medians(
      [&] {
        const auto table = table_name(next_table++);
        must(restaurant::record_restaurant_sale(database, cash_settlement(table)), "settle");
      },
      [&] {
        const auto table = table_name(next_table++);
        auto guard = must(database.conn(), "lock");
        by_hand->settle(table);
      });
  report("record_restaurant_sale, 4-sale table", settle, "cash, tax off, one transaction each");
  return 0;
}
