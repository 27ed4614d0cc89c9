// The product master at shop scale: 100,000 products. A page of the product
// list with a search text (count and page under one lock), and one product
// read by its barcode, as the till does on every scan.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "catalog/product_list_store.hpp"
#include "catalog/product_row.hpp"
#include "catalog/product_store.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;

constexpr int kProducts = 100'000;
const char* const kWords[] = {"milk", "bread", "cable", "shirt", "soap", "juice", "case", "rice", "tea", "pen"};

std::string barcode_of(int i) { return "61" + std::to_string(1'000'000'000 + i); }

db::Database& shop() {
  static db::Database* instance = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("pos-catalog-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto opened = db::open_store_database(folder / "store.db");
    if (!opened) std::abort();
    auto* database = new db::Database(std::move(*opened));
    auto guard = database->conn().value();
    db::conn_execute_no_params(*guard, "BEGIN IMMEDIATE").value();
    auto insert = db::conn_prepare(*guard,
                                   "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, "
                                   "category, min_stock) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 5)")
                      .value();
    for (int i = 0; i < kProducts; ++i) {
      const std::int64_t cents = 100 + (i * 37) % 20'000;
      const std::string name = std::string(kWords[i % 10]) + " " + kWords[(i / 10) % 10] + " " + std::to_string(i);
      insert
          .execute({barcode_of(i), name, static_cast<double>(cents) / 100.0, cents, static_cast<std::int64_t>(i % 40),
                    std::string("Category ") + std::to_string(i % 25)})
          .value();
    }
    db::conn_execute_no_params(*guard, "COMMIT").value();
    db::conn_execute_no_params(*guard, "ANALYZE").value();
    return database;
  }();
  return *instance;
}

// One page of 50 of the list screen: a search text and the default sort.
void BM_ProductsPageWithSearch(benchmark::State& state) {
  auto& database = shop();
  catalog::ProductFilters filters;
  filters.search = state.range(0) == 0 ? "milk" : "cable tea 4";
  for (auto _ : state) {
    auto page = catalog::db_get_products_page(database, 0, 50, filters, "name", "asc");
    if (!page) state.SkipWithError(page.error().message.c_str());
    benchmark::DoNotOptimize(page);
  }
  state.SetLabel(state.range(0) == 0 ? "search 'milk' (10% of rows)" : "search 'cable tea 4' (rare)");
}
BENCHMARK(BM_ProductsPageWithSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One product by its main barcode, as a scan reads it.
void BM_ProductByBarcode(benchmark::State& state) {
  auto& database = shop();
  int i = 0;
  for (auto _ : state) {
    auto product = catalog::db_get_product(database, barcode_of((i * 7919) % kProducts));
    if (!product || !*product) state.SkipWithError("product not found");
    benchmark::DoNotOptimize(product);
    ++i;
  }
}
BENCHMARK(BM_ProductByBarcode)->Unit(benchmark::kMicrosecond);

// What preparing the fifty-column read costs by itself.
void BM_PrepareProductRead(benchmark::State& state) {
  auto& database = shop();
  auto guard = database.conn().value();
  const std::string sql = std::string(catalog::kProductSelectSql) + "FROM products WHERE barcode=?1";
  for (auto _ : state) {
    auto statement = db::conn_prepare(*guard, sql);
    benchmark::DoNotOptimize(statement);
  }
}
BENCHMARK(BM_PrepareProductRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
