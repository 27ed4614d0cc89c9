// Database figures: opening and bringing a new file to the current schema,
// and taking the connection lock when nobody else holds it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "schema/init_schema.hpp"

namespace {

std::filesystem::path scratch_folder() {
  auto base = std::filesystem::temp_directory_path() / ("pos-db-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(base);
  return base;
}

void BM_OpenAndMigrateNewDatabase(benchmark::State& state) {
  auto folder = scratch_folder();
  int round = 0;
  for (auto _ : state) {
    auto path = folder / ("store-" + std::to_string(round++) + ".db");
    auto db = pos::db::open_store_database(path);
    if (!db) state.SkipWithError(db.error().message.c_str());
    benchmark::DoNotOptimize(db);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OpenAndMigrateNewDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UncontendedConnAcquisition(benchmark::State& state) {
  auto folder = scratch_folder();
  auto db = pos::db::open_database(folder / "lock.db");
  if (!db) {
    state.SkipWithError(db.error().message.c_str());
    return;
  }
  for (auto _ : state) {
    auto guard = db->conn();
    benchmark::DoNotOptimize(guard);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UncontendedConnAcquisition)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
