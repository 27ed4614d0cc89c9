// The sales goal plan over 2,000 products in stock with a cost, 90 days of
// paid sales (about 60,000 lines over 1,500 of the products): the plan for a
// 30-day target, median of 5 runs after one warm-up, in milliseconds.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "plain_sql.hpp"
#include "staff/goal_plan.hpp"

int main() {
  using namespace pos;
  using Clock = std::chrono::steady_clock;
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-goal-plan-bench");
  db::Database database = store.open();
  {
    auto guard = bench::must(database.conn(), "conn");
    auto tx = bench::must(db::Transaction::immediate(*guard), "begin");
    for (int p = 1; p <= 2000; ++p) {
      const int price = 500 + (p * 37) % 5000;
      const int cost = price * (40 + p % 40) / 100;
      bench::must(db::conn_execute(*guard,
                                   "INSERT INTO products (barcode, name, price, price_cents, cost_price, "
                                   "cost_price_cents, stock_quantity, category, min_stock) "
                                   "VALUES (?1, ?1, ?2 / 100.0, ?2, ?3 / 100.0, ?3, ?4, 'General', 0)",
                                   {fmt::format("P{:05}", p), price, cost, 5 + p % 60}),
                  "product");
    }
    for (int s = 0; s < 20000; ++s) {
      const int day = s % 90;
      bench::must(db::conn_execute(*guard,
                                   "INSERT INTO sales (timestamp, device_id, total_amount, items_count, "
                                   "payment_status, subtotal, subtotal_cents) VALUES (datetime('now', ?1), 'till', "
                                   "30, 3, 'paid', 30, 3000)",
                                   {fmt::format("-{} days", day)}),
                  "sale");
      const std::int64_t sale_id = db::last_insert_rowid(*guard);
      for (int line = 0; line < 3; ++line) {
        const int product = 1 + (s * 7 + line * 131) % 1500;
        bench::must(db::conn_execute(*guard,
                                     "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, "
                                     "unit_price, subtotal, subtotal_cents) VALUES (?1, ?2, ?3, ?3, 1, 10, 10, 1000)",
                                     {sale_id, product, fmt::format("P{:05}", product)}),
                    "line");
      }
    }
    bench::must(tx.commit(), "commit");
  }

  auto run = [&] {
    const auto start = Clock::now();
    auto plan = bench::must(staff::db_calculate_goal_plan(database, 5000.0, 30, std::nullopt, std::nullopt), "plan");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return std::pair{ms, plan.items.size()};
  };
  run();
  std::vector<double> runs;
  std::size_t items = 0;
  for (int i = 0; i < 5; ++i) {
    const auto [ms, count] = run();
    runs.push_back(ms);
    items = count;
  }
  std::sort(runs.begin(), runs.end());
  std::printf("goal plan, 2,000 products, 30 days: %.1f ms (median of 5; %zu items)\n", runs[2], items);
  return 0;
}
