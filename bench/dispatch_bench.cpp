// Command dispatch end to end: name lookup, a task on the runtime, one
// argument read, the permission guard (for a cashier, one override lookup
// under the database lock) and the answer, from 16 calling threads at once.
#include <benchmark/benchmark.h>

#include "accounts/pin_hash.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

#include "commands/dispatch.hpp"
#include "schema/init_schema.hpp"
#include "db/statement.hpp"

namespace {

using namespace pos;

struct Shop {
  std::filesystem::path folder;
  std::unique_ptr<db::Database> db;
  commands::SessionStore session;
  std::unique_ptr<commands::CommandDispatcher> dispatcher;
  std::int64_t cashier = 0;
};

Shop& shop() {
  static Shop* instance = [] {
    auto* s = new Shop;
    s->folder = std::filesystem::temp_directory_path() / ("pos-dispatch-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s->folder);
    auto opened = db::open_store_database(s->folder / "store.db");
    if (!opened) std::abort();
    s->db = std::make_unique<db::Database>(std::move(*opened));
    {
      auto guard = s->db->conn().value();
      db::conn_execute(*guard, "INSERT INTO users (name, role) VALUES ('Ana', 'cashier')", {}).value();
      s->cashier = db::last_insert_rowid(*guard);
      db::conn_execute(*guard,
                       "INSERT INTO user_permission_overrides (user_id, permission, effective) VALUES (?1, ?2, 1)",
                       {s->cashier, "products.add"})
          .value();
    }
    commands::CommandTable table;
    table.add("get_product", [](commands::CommandContext& ctx) -> Result<json::Value> {
      auto id = TRY(ctx.arg<std::int64_t>("id"));
      TRY(ctx.require_permission("products.add"));
      return json::Value(id);
    });
    commands::AppServices services;
    services.db = s->db.get();
    services.session = &s->session;
    s->dispatcher = std::make_unique<commands::CommandDispatcher>(services, std::move(table), 16);
    return s;
  }();
  return *instance;
}

void run_calls(benchmark::State& state, const std::string& role) {
  auto& s = shop();
  // Every calling thread stores the same record, so none can run ahead of it.
  s.session.set({s.cashier, "Ana", role, true});
  const json::Value body = json::Value::object({{"id", 7}});
  // Shared with the worker, which may still be inside notify_one() when this
  // thread has already seen the answer and left.
  auto answered = std::make_shared<std::atomic<int>>(0);
  for (auto _ : state) {
    answered->store(0, std::memory_order_relaxed);
    const bool taken = s.dispatcher->dispatch({"get_product", body, [answered](Result<std::string> r) {
                                                 answered->store(r ? 1 : 2, std::memory_order_release);
                                                 answered->notify_one();
                                               }});
    if (!taken) state.SkipWithError("not taken");
    answered->wait(0, std::memory_order_acquire);
    if (answered->load() != 1) state.SkipWithError("refused");
  }
  state.SetItemsProcessed(state.iterations());
}

// The cashier holds the key through an override row: one query per call.
void BM_DispatchGuardedByOverride(benchmark::State& state) { run_calls(state, "cashier"); }
BENCHMARK(BM_DispatchGuardedByOverride)->Threads(1)->Threads(16)->UseRealTime()->MinTime(1.0);

// The administrator costs no query: the dispatch and runtime alone.
void BM_DispatchAsAdministrator(benchmark::State& state) { run_calls(state, "admin"); }
BENCHMARK(BM_DispatchAsAdministrator)->Threads(1)->Threads(16)->UseRealTime()->MinTime(1.0);

// The cost of checking one PIN against its Argon2id hash (m=19456 KiB, t=2,
// p=1): what a sign-in pays on top of the dispatch.
void BM_PinVerification(benchmark::State& state) {
  static const std::string phc = *pos::accounts::hash_secret_argon2id("482913");
  for (auto _ : state) {
    bool ok = pos::accounts::verify_secret_argon2("482913", phc);
    if (!ok) state.SkipWithError("no match");
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_PinVerification)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
