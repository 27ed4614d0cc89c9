// JSON throughput on ~10 MB of product-like records: our parser to a value
// tree, our reader straight into declared records (from text and from the
// tree), our writer, beside nlohmann-json parsing the same text to its DOM and
// dumping it.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"

#ifdef POS_BENCH_NLOHMANN
#include <nlohmann/json.hpp>
#endif

namespace {

struct BenchProduct {
  std::int64_t id = 0;
  std::string barcode;
  std::string name;
  std::string category;
  double price = 0;
  double cost_price = 0;
  std::int32_t stock = 0;
  std::int32_t min_stock = 0;
  std::string unit;
  bool is_active = true;
  std::vector<std::string> tags;
  std::optional<std::string> description;
  std::optional<std::int64_t> supplier_id;
  double vat_rate = 0;
  std::string created_at;
};
POS_RECORD(BenchProduct, "Product",
           field("id", &BenchProduct::id, required),
           field("barcode", &BenchProduct::barcode, required),
           field("name", &BenchProduct::name, required),
           field("category", &BenchProduct::category, required),
           field("price", &BenchProduct::price, required),
           field("cost_price", &BenchProduct::cost_price, defaulted(0.0)),
           field("stock", &BenchProduct::stock, required),
           field("min_stock", &BenchProduct::min_stock, defaulted(0)),
           field("unit", &BenchProduct::unit, defaulted("pcs")),
           field("is_active", &BenchProduct::is_active, defaulted(true)),
           field("tags", &BenchProduct::tags, default_value),
           field("description", &BenchProduct::description, optional),
           field("supplier_id", &BenchProduct::supplier_id, optional),
           field("vat_rate", &BenchProduct::vat_rate, defaulted(0.0)),
           field("created_at", &BenchProduct::created_at, required));

std::vector<BenchProduct> make_products(std::size_t target_bytes) {
  std::mt19937_64 rng(42);
  const char* categories[] = {"Dairy", "Boissons", "Épicerie", "Hygiène", "Téléphonie", "Papeterie"};
  const char* names[] = {"Lait demi-écrémé 1L", "Eau minérale 1.5L", "Café moulu \"Arabica\" 250g",
                         "Savon à l'huile d'olive", "Câble USB-C 1m", "Cahier 96 pages", "Thé vert à la menthe"};
  std::vector<BenchProduct> out;
  std::size_t bytes = 0;
  for (std::int64_t i = 1; bytes < target_bytes; ++i) {
    BenchProduct p;
    p.id = i;
    p.barcode = std::to_string(6111000000000 + static_cast<std::int64_t>(rng() % 999999999));
    p.name = names[rng() % 7];
    p.category = categories[rng() % 6];
    p.price = static_cast<double>(rng() % 100000) / 100.0;
    p.cost_price = p.price * 0.7;
    p.stock = static_cast<std::int32_t>(rng() % 500);
    p.min_stock = 5;
    p.unit = "pcs";
    p.is_active = rng() % 10 != 0;
    p.tags = {"promo", "new"};
    if (rng() % 2) p.description = "Produit de qualité, importé.\nConserver au frais.";
    if (rng() % 3) p.supplier_id = static_cast<std::int64_t>(rng() % 200);
    p.vat_rate = 20.0;
    p.created_at = "2026-11-30 14:05:09";
    bytes += pos::json::to_text(p).size() + 1;
    out.push_back(std::move(p));
  }
  return out;
}

const std::vector<BenchProduct>& products() {
  static const auto p = make_products(10 << 20);
  return p;
}

const std::string& text() {
  static const std::string t = pos::json::to_text(products());
  return t;
}

void BM_OurParseToValueTree(benchmark::State& state) {
  for (auto _ : state) {
    auto v = pos::json::parse_json_value_text(text());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_OurParseToValueTree)->Unit(benchmark::kMillisecond);

void BM_OurParseTextToRecords(benchmark::State& state) {
  for (auto _ : state) {
    auto v = pos::json::from_text<std::vector<BenchProduct>>(text());
    if (!v || v->size() != products().size()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_OurParseTextToRecords)->Unit(benchmark::kMillisecond);

void BM_OurParseTreeThenRecords(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = pos::json::parse_json_value_text(text());
    auto v = pos::json::from_value<std::vector<BenchProduct>>(*tree);
    if (!v || v->size() != products().size()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_OurParseTreeThenRecords)->Unit(benchmark::kMillisecond);

void BM_OurWriteRecords(benchmark::State& state) {
  for (auto _ : state) {
    std::string out = pos::json::to_text(products());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_OurWriteRecords)->Unit(benchmark::kMillisecond);

void BM_OurWriteValueTree(benchmark::State& state) {
  auto tree = *pos::json::parse_json_value_text(text());
  for (auto _ : state) {
    std::string out = pos::json::json_value_to_text(tree);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_OurWriteValueTree)->Unit(benchmark::kMillisecond);

#ifdef POS_BENCH_NLOHMANN
void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::json::parse(text());
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
  auto j = nlohmann::json::parse(text());
  for (auto _ : state) {
    std::string out = j.dump();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
