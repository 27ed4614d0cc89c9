// The sales history's page and its totals on a shop with 1,000,000 paid sales
// of three lines each and 20,000 returns, through the operations behind
// `get_sales_page` and `get_sales_page_stats`, beside the same statements run
// by hand on the same connection with the SQLite C API (prepared once, values
// copied out of each row). Then today's totals, the 30-day trend and the
// 30-day realized profit beside the very statements each operation runs,
// caught with SQLite's trace and run by hand. Each figure is the median of 5
// runs after one warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

#include "sales/profit_stats_store.hpp"
#include "sales/sale_pages_store.hpp"
#include "sales/sales_stats_store.hpp"
#include "sales/sales_trend_store.hpp"
#include "sales/sale_rows.hpp"
#include "plain_sql.hpp"
#include "sales_history_seed.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

// The columns of one sale as plain values.
struct PlainSale {
  std::int64_t id, total_cents, items_count;
  std::string timestamp, device_id;
  std::optional<std::string> payment_method, discount_type, customer_id, customer_name, supplier_name;
  std::optional<std::int64_t> discount, tax, received, change, subtotal, tip, supplier_id, included_tax;
};

std::optional<std::int64_t> int_or_none(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(s, i);
}

std::vector<PlainSale> plain_sales(sqlite3_stmt* s) {
  std::vector<PlainSale> out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    out.push_back(PlainSale{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 3),
                            text_or_none(s, 2).value_or(""), text_or_none(s, 4).value_or(""), text_or_none(s, 5),
                            text_or_none(s, 7), text_or_none(s, 13), text_or_none(s, 14), text_or_none(s, 16),
                            int_or_none(s, 6), int_or_none(s, 8), int_or_none(s, 9), int_or_none(s, 10),
                            int_or_none(s, 11), int_or_none(s, 12), int_or_none(s, 15), int_or_none(s, 17)});
  }
  return out;
}

std::int64_t plain_count(sqlite3_stmt* s) {
  return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
}

constexpr const char* kSearchWhere =
    " AND (CAST(id AS TEXT) LIKE ?1 OR device_id LIKE ?1 OR CAST(total_amount AS TEXT) LIKE ?1 OR timestamp LIKE ?1 "
    "OR EXISTS (SELECT 1 FROM sale_items si WHERE si.sale_id = sales.id AND (si.barcode LIKE ?1 OR si.product_name "
    "LIKE ?1 OR si.imei LIKE ?1 OR si.serial_number LIKE ?1)))";

struct Case {
  const char* name;
  sales::SalesFilter filter;
  std::string where;  // the same filter written by hand
  std::vector<std::variant<std::int64_t, std::string>> values;
};

// How SQLite runs the page, so that a sort of the whole table shows.
void print_plan(sqlite3* db, const std::string& sql) {
  for (const auto& row : plan_of(db, sql)) std::printf("    plan: %s\n", row.c_str());
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-sales-history-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  const auto seed = [&] {
    auto guard = must(database.conn(), "lock");
    return must(bench::seed_sales_history(*guard), "seed");
  }();
  std::printf("seeded 1,000,000 sales, 3,000,000 lines, 20,000 returns in %.1f s\n",
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const std::string search = "P1234";  // one product's barcode: its sales, wherever they lie
  const std::int64_t cashier = seed.first_cashier_id + 2;
  const std::vector<Case> cases = {
      {"page of 50, search by barcode", {.search = search}, kSearchWhere, {"%" + search + "%"}},
      {"page of 50, no filter", {}, "", {}},
      {"page of 50, one cashier's own sales", {.cashier_id = cashier}, " AND cashier_id = ?1", {cashier}},
      {"page of 50, one month", {.date_from = "2024-06-01T00:00:00.000Z", .date_to = "2024-07-01"},
       " AND timestamp >= ?1 AND timestamp < ?2", {std::string("2024-06-01 00:00:00"), std::string("2024-07-01")}},
  };

  for (const auto& c : cases) {
    const auto where = "payment_status = 'paid'" + c.where;
    const auto next = std::to_string(c.values.size() + 1);
    const auto next2 = std::to_string(c.values.size() + 2);
    std::optional<RawStatement> count, page, totals;
    {
      auto guard = must(database.conn(), "lock");
      sqlite3* raw = guard->handle();
      count.emplace(raw, "SELECT COUNT(*) FROM sales WHERE " + where);
      page.emplace(raw, "SELECT " + std::string(sales::kSalePageColumns) + " FROM sales WHERE " + where +
                            " ORDER BY timestamp DESC, id DESC LIMIT ?" + next + " OFFSET ?" + next2);
      print_plan(raw, "SELECT id FROM sales WHERE " + where + " ORDER BY timestamp DESC, id DESC LIMIT 50");
      totals.emplace(raw,
                     "SELECT COUNT(*), COALESCE(SUM(" POS_SALE_ZERO_FORM_CENTS("total_amount") "), 0), "
                     "COALESCE(SUM(items_count), 0) FROM sales WHERE " + where);
    }

    sales::SalesPage answered;
    std::int64_t plain_total = 0;
    std::vector<PlainSale> plain_rows;
    const auto page_ms = medians(
        [&] { answered = must(sales::db_get_sales_page(database, 0, 50, c.filter, "desc"), "page"); },
        [&] {
          auto guard = must(database.conn(), "lock");
          plain_total = plain_count(count->run(c.values));
          auto values = c.values;
          values.emplace_back(std::int64_t{50});
          values.emplace_back(std::int64_t{0});
          plain_rows = plain_sales(page->run(values));
        });
    if (answered.total != plain_total || answered.sales.size() != plain_rows.size() ||
        (!plain_rows.empty() && answered.sales.front().id != plain_rows.front().id))
      die(std::string("different rows for ") + c.name);
    report(c.name, page_ms, std::to_string(answered.sales.size()) + " rows of " + std::to_string(answered.total));

    sales::SalesTotals figures;
    std::int64_t plain_cents = 0;
    const auto stats_ms = medians(
        [&] { figures = must(sales::db_get_sales_page_stats(database, c.filter), "stats"); },
        [&] {
          auto guard = must(database.conn(), "lock");
          auto* s = totals->run(c.values);
          if (sqlite3_step(s) == SQLITE_ROW) plain_cents = sqlite3_column_int64(s, 1);
        });
    if (figures.total_revenue != static_cast<double>(plain_cents) / 100.0) die(std::string("different totals for ") + c.name);
    report("  totals of the same filter", stats_ms,
           std::to_string(figures.total_sales) + " sales, revenue " + std::to_string(figures.total_revenue));
  }
  // The figures look at today and the last 30 days: move the whole history
  // so that its last sale is now (returns with it).
  {
    auto guard = must(database.conn(), "lock");
    const auto shift = must(db::query_row(*guard,
                                          "SELECT CAST((julianday('now') - julianday(MAX(timestamp))) * 1440 AS INTEGER) FROM sales",
                                          {}, db::read_int64),
                            "shift");
    const auto days = "'+" + std::to_string(shift) + " minutes'";
    for (const auto& sql : {"UPDATE sales SET timestamp = datetime(timestamp, " + days + ")",
                            "UPDATE returns SET created_at = datetime(created_at, " + days + "), updated_at = "
                            "datetime(updated_at, " + days + "), completed_at = datetime(completed_at, " + days + ")"})
      must(db::conn_execute_no_params(*guard, sql), "move the history");
  }
  struct Figure {
    const char* name;
    std::function<std::string()> run;  // answers a short summary
  };
  const std::vector<Figure> figures = {
      {"today's totals",
       [&] {
         const auto t = must(sales::db_get_today_stats(database), "today");
         return std::to_string(t.total_sales) + " sales";
       }},
      {"trend of 30 days",
       [&] { return std::to_string(must(sales::db_get_sales_trend(database, 30), "trend").size()) + " days"; }},
      {"realized profit of 30 days",
       [&] {
         const auto p = must(sales::db_get_realized_profit_stats(database, 30), "profit");
         return std::to_string(p.total_sales) + " sales";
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
