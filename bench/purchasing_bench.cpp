// A page of the purchase-order list over 100,000 orders (three lines each),
// through the operation behind `purchase_order_list_page`, beside the very
// statements it runs (the keyset query, the loads of the page's orders, the
// match count and the whole-table counts), caught with SQLite's trace and run
// by hand on the same connection with the SQLite C API. Each figure is the
// median of 5 runs after one warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/statement.hpp"
#include "goods_receipt_figure.hpp"
#include "plain_sql.hpp"
#include "purchasing/purchase_order_list_page.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kOrders = 100'000;

// Orders one a minute back from 2026-01-01, statuses in turn, three lines each.
Result<void> seed(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("INSERT INTO suppliers (id, name) VALUES (1, 'Bench supplier'), (2, 'Other supplier')"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
          "INSERT INTO products (barcode, name, price, price_cents) SELECT 'P' || i, 'Product ' || i, 5, 500 FROM n"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
          "INSERT INTO purchase_orders (id, po_number, supplier_id, supplier_name, status, subtotal_cents, "
          "tax_amount_cents, total_amount_cents, notes, expected_date, created_by_name, created_at, updated_at) "
          "SELECT printf('po-%d-%020d', 1700000000000 + i, i), printf('PO-2025-%06d', i), 1 + i % 2, "
          "CASE i % 2 WHEN 0 THEN 'Bench supplier' ELSE 'Other supplier' END, "
          "CASE i % 5 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'partial' WHEN 3 THEN 'received' "
          "ELSE 'cancelled' END, 1500, 0, 1500, 'bench', '', 'bench', "
          "strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-01-01', '-' || i || ' minutes'), "
          "strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-01-01', '-' || i || ' minutes') FROM n"));
  TRY(run("WITH RECURSIVE l(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM l WHERE k < 3) "
          "INSERT INTO purchase_order_lines (id, purchase_order_id, line_no, product_barcode, product_name, "
          "quantity_ordered, unit_cost_cents, created_at) SELECT o.id || ':line:' || k, o.id, k, "
          "'P' || (1 + (o.rowid * 3 + k) % 300), 'Product', 5, 100, o.created_at FROM purchase_orders o, l"));
  TRY(run("COMMIT"));
  TRY(run("ANALYZE"));
  return {};
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-purchasing-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    if (auto seeded = seed(*guard); !seeded) die("seed: " + seeded.error().message);
  }
  std::printf("seeded %lld orders, %lld lines in %.1f s\n", static_cast<long long>(kOrders),
              static_cast<long long>(kOrders * 3), std::chrono::duration<double>(Clock::now() - seeding).count());

  // A cursor deep in the table: the one the fiftieth page of 50 hands on.
  purchasing::PurchaseOrderPageQuery first_page;
  first_page.limit = 50;
  purchasing::PurchaseOrderPageQuery deep_query = first_page;
  purchasing::PurchaseOrderPageQuery sent_searched = first_page;
  sent_searched.status = "sent";
  sent_searched.search = "Other";
  {
    auto guard = must(database.conn(), "lock");
    const auto at = must(db::query_row(*guard,
                                       "SELECT updated_at, id FROM purchase_orders ORDER BY updated_at DESC, id DESC "
                                       "LIMIT 1 OFFSET 2500",
                                       {}, [](const db::Row& row) -> Result<std::pair<std::string, std::string>> {
                                         return std::pair{TRY(row.get_text(0)), TRY(row.get_text(1))};
                                       }),
                         "cursor");
    deep_query.before_updated_at = at.first;
    deep_query.before_id = at.second;
  }

  struct Figure {
    const char* name;
    purchasing::PurchaseOrderPageQuery query;
  };
  const std::vector<Figure> figures = {
      {"purchase_order_list_page, first 50", first_page},
      {"purchase_order_list_page, 50 after a cursor", deep_query},
      {"purchase_order_list_page, 50 sent, searched", sent_searched},
  };
  for (const auto& figure : figures) {
    std::string summary;
    const auto run = [&] {
      const auto page = must(purchasing::db_purchase_order_list_page(database, figure.query), "page");
      summary = std::to_string(page.orders.size()) + " orders of " + std::to_string(page.total_matching);
    };
    const auto sql = statements_of(database, run);
    const auto plain = bench::prepare_all(database, sql);
    const auto ms = medians(run, [&] {
      auto guard = must(database.conn(), "lock");
      run_plain(plain);
    });
    report(figure.name, ms, summary + ", " + std::to_string(sql.size()) + " statements");
    if (figure.query.before_id) {
      auto guard = must(database.conn(), "lock");
      for (const auto& row : plan_of(guard->handle(), sql.front())) std::printf("    plan: %s\n", row.c_str());
    }
  }

  // Goods receipt timing: the receipt engineer adds the receive operation here.

  pos::bench::goods_receipt::run_figure();
  return 0;
}
