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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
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
#include "sales_history_seed.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

template <class T>
T must(Result<T> result, const char* what) {
  if (!result) die(std::string(what) + ": " + result.error().message);
  return std::move(*result);
}

double millis_of(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Medians of `operation` and `plain`, runs interleaved so that both see the
// same cache state.
std::pair<double, double> medians(const std::function<void()>& operation, const std::function<void()>& plain) {
  operation();
  plain();
  std::vector<double> a, b;
  for (int i = 0; i < kRuns; ++i) {
    a.push_back(millis_of(operation));
    b.push_back(millis_of(plain));
  }
  std::ranges::sort(a);
  std::ranges::sort(b);
  return {a[kRuns / 2], b[kRuns / 2]};
}

// One statement prepared once on the raw handle; binds positional values.
class RawStatement {
 public:
  RawStatement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  }
  ~RawStatement() { sqlite3_finalize(statement_); }
  RawStatement(const RawStatement&) = delete;
  RawStatement& operator=(const RawStatement&) = delete;

  sqlite3_stmt* run(const std::vector<std::variant<std::int64_t, std::string>>& values) {
    sqlite3_reset(statement_);
    int index = 1;
    for (const auto& value : values) {
      if (const auto* number = std::get_if<std::int64_t>(&value)) sqlite3_bind_int64(statement_, index++, *number);
      else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(statement_, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
    }
    return statement_;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The columns of one sale as plain values.
struct PlainSale {
  std::int64_t id, total_cents, items_count;
  std::string timestamp, device_id;
  std::optional<std::string> payment_method, discount_type, customer_id, customer_name, supplier_name;
  std::optional<std::int64_t> discount, tax, received, change, subtotal, tip, supplier_id, included_tax;
};

std::optional<std::string> text_or_none(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}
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
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  while (sqlite3_step(s) == SQLITE_ROW) std::printf("    plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
  sqlite3_finalize(s);
}

// The statements an operation runs, with their values written in, caught
// with SQLite's statement trace while it runs once.
std::vector<std::string> statements_of(db::Database& database, const std::function<void()>& operation) {
  std::vector<std::string> caught;
  {
    auto guard = must(database.conn(), "lock");
    sqlite3_trace_v2(
        guard->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) -> int {
          if (char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(text);
            sqlite3_free(text);
          }
          return 0;
        },
        &caught);
  }
  operation();
  auto guard = must(database.conn(), "lock");
  sqlite3_trace_v2(guard->handle(), 0, nullptr, nullptr);
  return caught;
}

// Steps every row of the statements and copies each column out, as a
// hand-written reader would.
std::size_t run_plain(const std::vector<std::unique_ptr<RawStatement>>& statements) {
  std::size_t cells = 0;
  for (const auto& statement : statements) {
    auto* s = statement->run({});
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        switch (sqlite3_column_type(s, i)) {
          case SQLITE_INTEGER: cells += sqlite3_column_int64(s, i) != 0; break;
          case SQLITE_FLOAT: cells += sqlite3_column_double(s, i) != 0; break;
          case SQLITE_TEXT: cells += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))).size() > 0; break;
          default: break;
        }
      }
    }
  }
  return cells;
}

void report(const char* what, std::pair<double, double> ms, const std::string& detail) {
  std::printf("%-44s operation %9.3f ms   plain SQL %9.3f ms   ratio %.3f   (%s)\n", what, ms.first, ms.second,
              ms.first / ms.second, detail.c_str());
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const auto folder = std::filesystem::temp_directory_path() / ("pos-sales-history-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  db::Database database(must(db::open_store_database(folder / "store.db"), "open"));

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
    report((std::string("  totals of the same filter")).c_str(), stats_ms,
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
    std::vector<std::unique_ptr<RawStatement>> plain;
    {
      auto guard = must(database.conn(), "lock");
      for (const auto& text : sql) plain.push_back(std::make_unique<RawStatement>(guard->handle(), text));
    }
    const auto ms = medians([&] { figure.run(); },
                            [&] {
                              auto guard = must(database.conn(), "lock");
                              run_plain(plain);
                            });
    report(figure.name, ms, summary + ", " + std::to_string(sql.size()) + " statements");
  }
  std::filesystem::remove_all(folder);
  return 0;
}
