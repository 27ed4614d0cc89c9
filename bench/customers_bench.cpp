// The customer search on a shop with 100,000 customers, through the
// operation behind `search_customers`, beside the same statement run by hand
// on the same connection with the SQLite C API (prepared once, every column
// copied out of each row). Then pages of a loyalty ledger of 1,000,000 rows
// beside the very statements the page operation runs, caught with SQLite's
// trace and run by hand. Each figure is the median of 5 runs after one
// warm-up; the ratio is operation / plain SQL. Last, what a customer adds to
// a 3-line cash sale (points, an "earn" ledger row, the effects row, all in
// the sale's transaction): the median of 200 sales with a customer beside 200
// without, interleaved.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "checkout/sale_transaction.hpp"
#include "customers/customer_row.hpp"
#include "customers/customer_store.hpp"
#include "customers/loyalty_report_store.hpp"
#include "db/statement.hpp"
#include "plain_sql.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kCustomers = 100'000;
constexpr std::int64_t kLedgerRows = 1'000'000;
constexpr std::int64_t kProducts = 5'000;
constexpr int kSales = 200;

// 100,000 customers: names "Customer <n>" with every tenth one "Amina <n>",
// phones "06<n, 8 digits>", a second number in the phone list of every fifth,
// e-mails, a loyalty card on every other one, and one in fifty deleted.
void seed_customers(db::Connection& c) {
  const auto sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kCustomers) +
      ") INSERT INTO customers (customer_id, name, phone, email, address, notes, tags, total_spent, "
      "total_spent_cents, total_orders, loyalty_barcode, phones_json, deleted_at) "
      "SELECT 'C-' || i, CASE WHEN i % 10 = 0 THEN 'Amina ' ELSE 'Customer ' END || i, printf('06%08d', i), "
      "'customer' || i || '@mail.ma', 'Rue ' || (i % 300), '', '[\"regular\"]', (i % 977) / 4.0, (i % 977) * 25, "
      "i % 13, CASE WHEN i % 2 = 0 THEN 'LC-' || i ELSE NULL END, "
      "CASE WHEN i % 5 = 0 THEN printf('[\"07%08d\"]', i) ELSE '[]' END, "
      "CASE WHEN i % 50 = 0 THEN '2025-01-01 00:00:00' ELSE NULL END FROM n";
  const auto done = db::conn_execute_batch(c, "BEGIN IMMEDIATE; " + sql + "; COMMIT;");
  if (!done) die("seed: " + done.error().message);
}

// 1,000,000 loyalty ledger rows, one every 30 seconds from 2024-01-01: row n
// belongs to customer n mod 100,000 + 1 (about ten rows each), except every
// hundredth row, which goes to one of the ten regulars C-11 ... C-20 (about
// 1,010 rows each), so that one customer's ledger runs to many pages. Mostly
// "earn" rows, a "redeem" one in twenty and a "bonus" one in ninety-seven.
// Customers are joined by row id, so each row names a customer row that exists.
void seed_ledger(db::Connection& c) {
  const auto first = must(db::query_row(c, "SELECT MIN(id) FROM customers", {}, db::read_int64), "first customer");
  const auto sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kLedgerRows) +
      ") INSERT INTO loyalty_transactions (id, customer_row_id, customer_id, customer_name, transaction_type, points, "
      "balance_after, reference, sale_id, reward_id, created_at, created_by_user_id, created_by_name) "
      "SELECT 'loyalty-tx-' || n.i, c.id, c.customer_id, c.name, "
      "CASE WHEN n.i % 20 = 7 THEN 'redeem' WHEN n.i % 97 = 0 THEN 'bonus' ELSE 'earn' END, "
      "CASE WHEN n.i % 20 = 7 THEN -10 WHEN n.i % 97 = 0 THEN 50 ELSE 1 + n.i % 40 END, 100 + n.i % 500, "
      "CASE WHEN n.i % 20 = 7 THEN 'Reward redeemed' WHEN n.i % 97 = 0 THEN 'Birthday bonus' "
      "ELSE 'Sale #' || n.i END, NULL, NULL, "
      "strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || (n.i * 30) || ' seconds'), NULL, 'Cashier' "
      "FROM n JOIN customers c ON c.id = " + std::to_string(first - 1) +
      " + CASE WHEN n.i % 100 = 0 THEN 11 + (n.i / 100) % 10 ELSE n.i % " + std::to_string(kCustomers) + " + 1 END";
  const auto done = db::conn_execute_batch(c, "BEGIN IMMEDIATE; " + sql + "; COMMIT;");
  if (!done) die("seed the ledger: " + done.error().message);
}

// A cashier and 5,000 products priced 2.50 with stock enough for every sale.
std::int64_t seed_shop(db::Connection& c) {
  const auto done = db::conn_execute_batch(
      c, "BEGIN IMMEDIATE; INSERT INTO users (name, role) VALUES ('Cashier', 'cashier'); "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(kProducts) +
             ") INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, "
             "stock_quantity, category, min_stock) SELECT 'P' || i, 'Product ' || i, 2.5, 250, 1.0, 100, "
             "1000000000, 'General', 5 FROM n; COMMIT;");
  if (!done) die("seed the shop: " + done.error().message);
  return must(db::query_row(c, "SELECT MAX(id) FROM users", {}, db::read_int64), "cashier");
}

// The n-th 3-line cash sale: three products in turn, 7.50 paid with 10.
checkout::SaleRequest cash_sale(int n, std::int64_t first_product, std::int64_t cashier) {
  checkout::SaleRequest request;
  request.device_id = "till-1";
  for (int k = 0; k < 3; ++k) {
    const auto number = (n * 3 + k) % kProducts;
    const auto suffix = std::to_string(number + 1);
    checkout::SaleItem line;
    line.product_id = first_product + number;
    line.barcode = "P" + suffix;
    line.product_name = "Product " + suffix;
    line.quantity = 1;
    line.unit_price = 2.5;
    line.subtotal = 2.5;
    request.items.push_back(std::move(line));
  }
  request.cashier_id = cashier;
  request.payment_method = "cash";
  request.amount_received = 10.0;
  request.change_given = 2.5;
  request.subtotal = 7.5;
  return request;
}

// The public id of a live customer, a different one for each n (one in fifty
// seeded customers is deleted).
std::string live_customer(int n) {
  auto number = 1 + (static_cast<std::int64_t>(n) * 7'919) % kCustomers;
  if (number % 50 == 0) ++number;
  return "C-" + std::to_string(number);
}

// The columns of one customer as plain values.
struct PlainCustomer {
  std::int64_t id, loyalty_points, spent_cents, total_orders, version;
  std::string customer_id, name, phone, email, address, notes, tags, created_at, updated_at, tier, signal, note,
      phones_json;
  std::optional<std::string> preferred_size, preferred_fit, loyalty_barcode;
};

std::string text(sqlite3_stmt* s, int i) { return text_or_none(s, i).value_or(""); }

std::vector<PlainCustomer> plain_search(sqlite3_stmt* s, const std::string& pattern) {
  sqlite3_reset(s);
  sqlite3_bind_text(s, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
  std::vector<PlainCustomer> out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    out.push_back(PlainCustomer{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 7), sqlite3_column_int64(s, 8),
                                sqlite3_column_int64(s, 9), sqlite3_column_int64(s, 13), text(s, 1), text(s, 2),
                                text(s, 3), text(s, 4), text(s, 5), text(s, 6), text(s, 10), text(s, 11), text(s, 12),
                                text(s, 16), text(s, 18), text(s, 19), text(s, 20), text_or_none(s, 14),
                                text_or_none(s, 15), text_or_none(s, 17)});
  }
  return out;
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-customers-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    seed_customers(*guard);
  }
  std::printf("seeded %lld customers in %.1f s\n", static_cast<long long>(kCustomers),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  sqlite3_stmt* plain = nullptr;
  {
    auto guard = must(database.conn(), "lock");
    const std::string sql =
        "SELECT " + std::string(customers::kCustomerColumns) +
        " FROM customers WHERE deleted_at IS NULL AND (name LIKE ?1 OR phone LIKE ?1 OR email LIKE ?1 OR customer_id "
        "LIKE ?1 OR loyalty_barcode LIKE ?1 OR phones_json LIKE ?1) ORDER BY name";
    if (sqlite3_prepare_v2(guard->handle(), sql.c_str(), -1, &plain, nullptr) != SQLITE_OK)
      die(sqlite3_errmsg(guard->handle()));
  }

  struct Case {
    const char* name;
    std::string query;
  };
  const std::vector<Case> cases = {
      {"search: empty query (every live customer)", ""},
      {"search: a first name (one in ten)", "amina"},
      {"search: digits of a phone", "0600012"},
      {"search: a number only in the phone list", "0700099"},
      {"search: one loyalty card", "LC-77778"},
  };
  for (const auto& c : cases) {
    std::vector<customers::Customer> answered;
    std::vector<PlainCustomer> rows;
    const auto ms = medians([&] { answered = must(customers::db_search_customers(database, c.query), "search"); },
                            [&] {
                              auto guard = must(database.conn(), "lock");
                              rows = plain_search(plain, "%" + c.query + "%");
                            });
    if (answered.size() != rows.size() || (!rows.empty() && answered.front().id != rows.front().id))
      die(std::string("different rows for ") + c.name);
    report(c.name, ms, std::to_string(answered.size()) + " customers");
  }
  sqlite3_finalize(plain);

  // ---- The loyalty ledger ----------------------------------------------------
  const auto ledger_seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    seed_ledger(*guard);
  }
  std::printf("seeded %lld loyalty ledger rows in %.1f s\n", static_cast<long long>(kLedgerRows),
              std::chrono::duration<double>(Clock::now() - ledger_seeding).count());

  customers::LoyaltyPageQuery one_customer;
  one_customer.customer_id = "C-11";
  const auto first_page = must(customers::db_loyalty_transaction_page(database, one_customer), "first page");
  if (!first_page.next_before_created_at) die("the first page of C-11 has no next page");
  struct PageCase {
    const char* name;
    customers::LoyaltyPageQuery query;
  };
  auto next_page = one_customer;
  next_page.before_created_at = first_page.next_before_created_at;
  next_page.before_id = first_page.next_before_id;
  const auto searching = [](std::string text) {
    customers::LoyaltyPageQuery query;
    query.search = std::move(text);
    return query;
  };
  const std::vector<PageCase> pages = {
      {"ledger: one customer's first page of 50", one_customer},
      {"ledger: the same customer's next page", next_page},
      {"ledger: all customers' first page of 50", customers::LoyaltyPageQuery{}},
      {"ledger: search a customer's name", searching("Amina 4320")},
      {"ledger: search a type (one row in twenty)", searching("redeem")},
  };
  for (const auto& c : pages) {
    customers::LoyaltyTransactionPage page;
    const auto run = [&] { page = must(customers::db_loyalty_transaction_page(database, c.query), "page"); };
    const auto sql = statements_of(database, run);
    const auto plain = prepare_all(database, sql);
    const auto ms = medians(run, [&] {
      auto guard = must(database.conn(), "lock");
      run_plain(plain);
    });
    report(c.name, ms,
           std::to_string(page.transactions.size()) + " rows of " + std::to_string(page.total_matching) + ", " +
               std::to_string(sql.size()) + " statements");
  }

  // ---- A sale with a customer ------------------------------------------------
  std::int64_t cashier = 0, first_product = 0;
  {
    auto guard = must(database.conn(), "lock");
    cashier = seed_shop(*guard);
    first_product = must(db::query_row(*guard, "SELECT MIN(id) FROM products", {}, db::read_int64), "products");
  }
  int sold = 0;
  const auto sell = [&](bool with_customer) {
    auto request = cash_sale(sold, first_product, cashier);
    if (with_customer) request.customer_id = live_customer(sold);
    ++sold;
    const auto recorded = checkout::record_sale(database, request);
    if (!recorded) die(std::string("sale ") + (with_customer ? "with" : "without") + " a customer failed: " +
                       recorded.error().message);
  };
  const auto with_sql = statements_of(database, [&] { sell(true); });
  const auto without_sql = statements_of(database, [&] { sell(false); });
  const auto time_sales = [&](const char* what) {
    const auto ms = medians([&] { sell(true); }, [&] { sell(false); }, kSales);
    std::int64_t earned = 0, effects = 0;
    {
      auto guard = must(database.conn(), "lock");
      earned = must(db::query_row(*guard, "SELECT COUNT(*) FROM loyalty_transactions WHERE sale_id IS NOT NULL AND "
                                          "transaction_type = 'earn'", {}, db::read_int64), "earned");
      effects = must(db::query_row(*guard, "SELECT COUNT(*) FROM customer_sale_effects", {}, db::read_int64), "effects");
    }
    std::printf("%-44s with a customer %9.3f ms   without %9.3f ms   ratio %.3f   (%d sales each; %lld earn rows, "
                "%lld effects rows so far)\n",
                what, ms.first, ms.second, ms.first / ms.second, kSales, static_cast<long long>(earned),
                static_cast<long long>(effects));
  };
  std::printf("a sale with a customer runs %zu statements, without %zu; whole-table scans among them:\n",
              with_sql.size(), without_sql.size());
  {
    auto guard = must(database.conn(), "lock");
    for (const auto& text : with_sql)
      for (const auto& row : plan_of(guard->handle(), text))
        if (row.starts_with("SCAN ") && row != "SCAN CONSTANT ROW")
          std::printf("    %s   in   %.90s ...\n", row.c_str(), text.c_str());
  }
  time_sales("sale: 3 lines, cash");

  return 0;
}
