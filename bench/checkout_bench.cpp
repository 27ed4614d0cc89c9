// One 3-line cash sale through `create_sale_with_payment` (the command door,
// guards, price decision and the whole sale transaction) on a shop with
// 100,000 products and 1,000,000 past sales, beside a raw SQLite commit of the
// same rows (sale, three lines, three stock decrements) on the same file:
// WAL, synchronous FULL. What the transaction adds is the ratio of the two.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include <unistd.h>

#include "checkout/checkout_commands.hpp"
#include "commands/dispatch.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;

constexpr int kProducts = 100'000;
constexpr int kPastSales = 1'000'000;

struct Shop {
  std::unique_ptr<db::Database> db;
  commands::SessionStore session;
  std::unique_ptr<commands::CommandDispatcher> dispatcher;
};

void exec(db::Connection& c, const char* sql) {
  if (!db::conn_execute_batch(c, sql)) std::abort();
}

Shop& shop() {
  static Shop* instance = [] {
    // The program writes its log to a file at the level the shop sets;
    // here it would only measure the console.
    spdlog::set_level(spdlog::level::off);
    auto* s = new Shop;
    const auto folder = std::filesystem::temp_directory_path() / ("pos-checkout-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto opened = db::open_store_database(folder / "store.db");
    if (!opened) std::abort();
    s->db = std::make_unique<db::Database>(std::move(*opened));
    {
      auto g = s->db->conn().value();
      exec(*g,
           "BEGIN IMMEDIATE;"
           "INSERT INTO users (name, role) VALUES ('Owner', 'admin');"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity, "
           "category, min_stock) SELECT 'P' || i, 'Product ' || i, 2.5, 250, 1.0, 100, 1000000000, 'General', 5 "
           "FROM n;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
           "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, cashier_id, payment_method, "
           "payment_status, timestamp) SELECT 'till-1', 7.5, 750, 3, 1, 'cash', 'paid', "
           "datetime('2025-01-01', '+' || (i / 100) || ' minutes') FROM n;"
           "COMMIT;");
    }
    s->session.set(commands::SessionUser{1, "Owner", "admin", true});
    commands::CommandTable table;
    checkout::register_checkout_commands(table);
    commands::AppServices services;
    services.db = s->db.get();
    services.session = &s->session;
    s->dispatcher = std::make_unique<commands::CommandDispatcher>(services, std::move(table), 4);
    return s;
  }();
  return *instance;
}

std::string sale_body(int n) {
  std::string items;
  for (int k = 0; k < 3; ++k) {
    const int product = 1 + (n * 3 + k) % kProducts;
    if (k) items += ",";
    items += R"({"sale_id":0,"product_id":)" + std::to_string(product) + R"(,"barcode":"P)" + std::to_string(product) +
             R"(","product_name":"Product )" + std::to_string(product) +
             R"(","quantity":1,"unit_price":2.5,"subtotal":2.5})";
  }
  return R"({"deviceId":"till-1","items":[)" + items +
         R"(],"paymentMethod":"cash","amountReceived":10,"changeGiven":2.5,"subtotal":7.5})";
}

void BM_CreateSaleWithPayment(benchmark::State& state) {
  auto& s = shop();
  int n = 0;
  for (auto _ : state) {
    auto body = json::parse_json_value_text(sale_body(n++)).value();
    std::promise<Result<std::string>> answer;
    auto future = answer.get_future();
    s.dispatcher->dispatch(
        {"create_sale_with_payment", std::move(body), [&](Result<std::string> r) { answer.set_value(std::move(r)); }});
    auto result = future.get();
    if (!result) state.SkipWithError(result.error().message.c_str());
  }
}
BENCHMARK(BM_CreateSaleWithPayment)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same rows written by hand in one immediate transaction.
void BM_RawCommitOfTheSameRows(benchmark::State& state) {
  auto& s = shop();
  int n = 0;
  for (auto _ : state) {
    auto g = s.db->conn().value();
    auto& c = *g;
    exec(c, "BEGIN IMMEDIATE");
    db::conn_execute(c,
                     "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, cashier_id, "
                     "payment_method, payment_status, amount_received, amount_received_cents, change_given, "
                     "change_given_cents, subtotal, subtotal_cents) VALUES ('till-1', 7.5, 750, 3, 1, 'cash', 'paid', "
                     "10, 1000, 2.5, 250, 7.5, 750)",
                     {})
        .value();
    const auto sale = db::last_insert_rowid(c);
    for (int k = 0; k < 3; ++k) {
      const std::int64_t product = 1 + (n * 3 + k) % kProducts;
      db::conn_execute(c,
                       "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, "
                       "unit_price_cents, subtotal, subtotal_cents, cost_price_cents_at_sale) "
                       "VALUES (?1, ?2, 'P' || ?2, 'Product ' || ?2, 1, 2.5, 250, 2.5, 250, 100)",
                       {sale, product})
          .value();
      db::conn_execute(c, "UPDATE products SET stock_quantity = stock_quantity - 1 WHERE id = ?1", {product}).value();
    }
    exec(c, "COMMIT");
    ++n;
  }
}
BENCHMARK(BM_RawCommitOfTheSameRows)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
