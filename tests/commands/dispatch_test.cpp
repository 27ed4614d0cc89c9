#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "commands/blocking_task.hpp"
#include "commands/lock_diagnostics.hpp"
#include "commands_test_support.hpp"

namespace pos::test {
namespace {

using commands::CommandContext;
using commands::CommandTable;

// get_product reads "id" then the optional "barcode" and echoes them;
// delete_product reads "id" and then guards.
CommandTable argument_table() {
  CommandTable table;
  table.add("get_product", [](CommandContext& ctx) -> Result<json::Value> {
    auto id = TRY(ctx.arg<std::int64_t>("id"));
    auto barcode = TRY(ctx.arg<std::optional<std::string>>("barcode"));
    return json::Value::object({{"id", id}, {"barcode", barcode ? json::Value(*barcode) : json::Value()}});
  });
  table.add("delete_product", [](CommandContext& ctx) -> Result<json::Value> {
    TRY(ctx.arg<std::int64_t>("id"));
    TRY(ctx.require_permission("products.delete"));
    return json::Value();
  });
  return table;
}

TEST_F(CommandsTest, ArgumentsAreReadInOrderAndRefusedWithTheCallsTexts) {
  start(argument_table());
  struct Case {
    const char* command;
    std::optional<std::string> body;  // none: a raw bytes payload
    const char* expected;
  };
  const Case cases[] = {
      {"get_product", "{\"id\":7}", "<ok: {\"barcode\":null,\"id\":7}>"},
      {"get_product", "{\"id\":7,\"barcode\":\"613\",\"extra\":1}", "<ok: {\"barcode\":\"613\",\"id\":7}>"},
      {"get_product", "{}", "invalid args `id` for command `get_product`: command get_product missing required key id"},
      {"get_product", "{\"ID\":7}",
       "invalid args `id` for command `get_product`: command get_product missing required key id"},
      {"get_product", "{\"id\":\"7\"}",
       "invalid args `id` for command `get_product`: invalid type: string \"7\", expected i64"},
      {"get_product", "{\"id\":7,\"barcode\":5}",
       "invalid args `barcode` for command `get_product`: invalid type: integer `5`, expected a string"},
      {"get_product", std::nullopt,
       "invalid args `id` for command `get_product`: command get_product expected a value for key id but the IPC "
       "call used a bytes payload"},
      // The argument is read before the guard: nobody is signed in, yet the
      // answer is the argument's refusal and nothing is audited.
      {"delete_product", "{}",
       "invalid args `id` for command `delete_product`: command delete_product missing required key id"},
      {"delete_product", "{\"id\":1}", "Authentication required"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.body);
    ASSERT_TRUE(answer.taken) << c.command;
    EXPECT_EQ(text_of(answer), c.expected) << c.command << " " << c.body.value_or("<bytes>");
  }
  EXPECT_EQ(denied_rows(), 0);
}

TEST_F(CommandsTest, NamesOutsideTheTableOrNotYetBuiltAreNotTaken) {
  start(argument_table());
  std::atomic<int> answered{0};
  for (const char* name : {"Get_product", "get_product ", "get_prod", "get_product_", "", "get_all_users",
                           "list_serial_ports", "no_such_command"}) {
    const bool taken =
        dispatcher_->dispatch({name, json::Value::object({}), [&](Result<std::string>) { answered++; }});
    EXPECT_FALSE(taken) << '"' << name << '"';
  }
  EXPECT_EQ(answered.load(), 0);
  EXPECT_EQ(commands::command_not_found_text("get_prod"), "Command get_prod not found");
}

TEST_F(CommandsTest, CommandsWithoutTheCallNeverSeeItsArguments) {
  CommandTable table;
  table.add("list_serial_ports", [](CommandContext& ctx) -> Result<json::Value> {
    auto port = TRY(ctx.arg<std::optional<std::string>>("port"));
    return json::Value(port.value_or("none"));
  });
  start(std::move(table));
  EXPECT_EQ(text_of(call("list_serial_ports", "{\"port\":\"ttyS0\"}")), "<ok: \"none\">");
  EXPECT_EQ(text_of(call("list_serial_ports", std::nullopt)), "<ok: \"none\">");
}

TEST_F(CommandsTest, SetDiagnosticsEnabledNeedsABooleanAndASession) {
  start(CommandTable());
  auto diagnostics = commands::LockDiagnostics::instance();
  diagnostics->set_enabled(false);

  // Refusals leave the switch as it was.
  EXPECT_EQ(text_of(call("set_diagnostics_enabled", "{\"enabled\":true}")), "Authentication required");
  EXPECT_FALSE(diagnostics->enabled());

  sign_in("Ana", "cashier");
  EXPECT_EQ(text_of(call("set_diagnostics_enabled", "{}")),
            "invalid args `enabled` for command `set_diagnostics_enabled`: command set_diagnostics_enabled missing "
            "required key enabled");
  EXPECT_EQ(text_of(call("set_diagnostics_enabled", "{\"enabled\":\"yes\"}")),
            "invalid args `enabled` for command `set_diagnostics_enabled`: invalid type: string \"yes\", expected a "
            "boolean");
  EXPECT_FALSE(diagnostics->enabled());

  EXPECT_EQ(text_of(call("set_diagnostics_enabled", "{\"enabled\":true}")), "<ok: null>");
  EXPECT_TRUE(diagnostics->enabled());
  // The dispatcher attached the diagnostics to the database: an acquisition now counts.
  const auto before = call("get_diagnostics_report", std::nullopt);
  ASSERT_TRUE(before.result && *before.result);
  scalar_int("SELECT 1");
  const auto after = call("get_diagnostics_report", "{\"anything\":1}");
  ASSERT_TRUE(after.result && *after.result);
  const json::Value& report = **after.result;
  EXPECT_EQ(report.get("enabled")->get_bool(), true);
  EXPECT_GT(*report.get("total_acquires")->get_u64(), *(*before.result)->get("total_acquires")->get_u64());
  ASSERT_TRUE(report.get("last_acquire")->is_object());
  EXPECT_NE(report.get("last_acquire")->get("location")->get_string()->find("commands_test_support.hpp"),
            std::string::npos);
  EXPECT_FALSE(report.get("history")->as_array().empty());

  EXPECT_EQ(text_of(call("set_diagnostics_enabled", "{\"enabled\":false}")), "<ok: null>");
  EXPECT_FALSE(diagnostics->enabled());
  // The report is answered while switched off too, with the current flag.
  const auto off = call("get_diagnostics_report");
  EXPECT_EQ((*off.result)->get("enabled")->get_bool(), false);

  // The report is written as its record: keys in their fixed order.
  std::promise<Result<std::string>> raw;
  ASSERT_TRUE(dispatcher_->dispatch(
      {"get_diagnostics_report", std::nullopt, [&](Result<std::string> r) { raw.set_value(std::move(r)); }}));
  const std::string text = raw.get_future().get().value();
  EXPECT_EQ(text.rfind(R"({"enabled":false,"total_acquires":)", 0), 0u) << text;
  const auto order = {text.find(R"("slow_acquires")"), text.find(R"("potential_deadlocks")"),
                      text.find(R"("last_acquire")"), text.find(R"("last_acquire_age_ms")"),
                      text.find(R"("history")"), text.find(R"("uptime_secs")")};
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << text;
  EXPECT_NE(text.find(R"({"location":")"), std::string::npos) << text;
}

TEST_F(CommandsTest, ASlowCommandDoesNotDelayAFastOne) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  CommandTable table;
  table.add("export_sales", [released](CommandContext&) -> Result<json::Value> {
    // Holds its worker, but not the database, until the test lets it go.
    if (released.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return fail("never released");
    return json::Value("slow");
  });
  table.add("get_sale_items", [](CommandContext& ctx) -> Result<json::Value> {
    auto id = TRY(ctx.arg<std::int64_t>("saleId"));
    auto guard = TRY(ctx.db().conn());
    TRY(db::query_row(*guard, "SELECT 1", {}, db::read_int64));
    return json::Value(id);
  });
  start(std::move(table), 4);

  std::promise<Result<std::string>> slow_answer;
  auto slow = slow_answer.get_future();
  ASSERT_TRUE(dispatcher_->dispatch({"export_sales", json::Value::object({}),
                                     [&](Result<std::string> r) { slow_answer.set_value(std::move(r)); }}));

  // Many fast calls of one command, made after the slow one, all answer
  // (each with its own argument) while the slow one is still running.
  std::vector<std::future<Answer>> fast;
  for (int i = 0; i < 20; ++i) {
    fast.push_back(std::async(std::launch::async, [this, i] {
      return call("get_sale_items", "{\"saleId\":" + std::to_string(i) + "}");
    }));
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(text_of(fast[i].get()), "<ok: " + std::to_string(i) + ">");
  EXPECT_EQ(slow.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  release.set_value();
  ASSERT_EQ(slow.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(slow.get().value(), "\"slow\"");
}

TEST_F(CommandsTest, AHandlerThatThrowsStillAnswersOnceAndTheWorkerLives) {
  CommandTable table;
  table.add("get_stats", [](CommandContext&) -> Result<json::Value> { throw std::runtime_error("boom"); });
  table.add("get_today_stats", [](CommandContext&) -> Result<json::Value> { return json::Value(1); });
  start(std::move(table), 1);
  EXPECT_EQ(text_of(call("get_stats")), "boom");
  EXPECT_EQ(text_of(call("get_today_stats")), "<ok: 1>");
}

}  // namespace
}  // namespace pos::test

namespace pos::test {
namespace {

// With one command worker, a command whose blocking body waits on the pool
// leaves the worker free: a second command answers while the first is still
// waiting, and the first then answers with its body's text. A body that throws
// answers with the prefix and the panic description, once.
TEST_F(CommandsTest, PooledBodiesAnswerLaterWithoutHoldingTheWorker) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  CommandTable table;
  table.add("lookup_barcode_catalog", [released](CommandContext& ctx) -> Result<commands::CommandAnswer> {
    auto barcode = TRY(ctx.arg<std::string>("barcode"));
    return ctx.answer_from_pool(
        [released, barcode]() -> Result<commands::CommandAnswer> {
          released.wait();
          return commands::CommandAnswer(json::Value(barcode));
        },
        "Task error: ");
  });
  table.add("barcode_catalog_stats", [](CommandContext& ctx) -> Result<commands::CommandAnswer> {
    return ctx.answer_from_pool([]() -> Result<commands::CommandAnswer> { throw std::runtime_error("boom"); },
                                "Task error: ");
  });
  table.add("get_product", [](CommandContext&) -> Result<json::Value> { return json::Value("fast"); });
  start(std::move(table), 1);

  std::promise<Result<std::string>> slow_answer;
  auto slow = slow_answer.get_future();
  std::atomic<int> slow_answers{0};
  ASSERT_TRUE(dispatcher_->dispatch({"lookup_barcode_catalog", json::parse_json_value_text(R"({"barcode":"613"})").value(),
                                     [&](Result<std::string> r) {
                                       if (slow_answers.fetch_add(1) == 0) slow_answer.set_value(std::move(r));
                                     }}));
  EXPECT_EQ(text_of(call("get_product")), "<ok: \"fast\">");
  EXPECT_EQ(slow.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  release->set_value();
  ASSERT_EQ(slow.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto text = slow.get();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "\"613\"");

  EXPECT_EQ(text_of(call("barcode_catalog_stats")), "Task error: task panicked with message \"boom\"");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(slow_answers.load(), 1);
}

// A body the pool drops before it ran still answers its call, as cancelled.
TEST(PooledAnswer, ADroppedBodyAnswersAsCancelled) {
  commands::AppServices services;
  std::optional<Result<std::string>> answered;
  {
    commands::BlockingPool pool(1);
    pool.stop();
    commands::CommandContext ctx(services, "barcode_catalog_stats", json::CommandArgs{},
                                 [&](Result<std::string> r) { answered = std::move(r); });
    auto answer = ctx.answer_from_pool(pool, [] { return Result<commands::CommandAnswer>(json::Value(1)); },
                                       "Task error: ");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(ctx.answered_later());
  }
  ASSERT_TRUE(answered.has_value());
  ASSERT_FALSE(*answered);
  EXPECT_EQ(answered->error().message, "Task error: task was cancelled");
}

}  // namespace
}  // namespace pos::test
