// A real store database with the loyalty commands registered, a signed-in
// owner, and seeds for customers, sales and ledger rows in plain SQL.
#pragma once

#include <string>

#include "../commands/commands_test_support.hpp"
#include "customers/customer_commands.hpp"

namespace pos::test {

class LoyaltyTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    customers::register_loyalty_commands(table);
    start(std::move(table));
    owner_ = sign_in("Owner", "admin");
  }

  // "ERR: <text>" for a failure, else the answer's JSON text exactly as the
  // page receives it (keys in the order the command wrote them).
  std::string call_text(const std::string& name, const std::string& body) {
    auto parsed = json::parse_json_value_text(body);
    EXPECT_TRUE(parsed) << body;
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto future = promise->get_future();
    const bool taken = dispatcher_->dispatch(
        {name, parsed.value_or(json::Value()), [promise](Result<std::string> r) { promise->set_value(std::move(r)); }});
    if (!taken || future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "<no answer>";
    auto answer = future.get();
    return answer ? *answer : "ERR: " + answer.error().message;
  }

  std::int64_t add_customer(const std::string& customer_id, const std::string& name, std::int64_t points = 0) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO customers (customer_id, name, loyalty_points) VALUES (?1, ?2, ?3)",
                                 {customer_id, name, points});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t add_sale(std::int64_t total_cents, const std::string& customer_sql = "NULL") {
    exec("INSERT INTO sales (device_id, items_count, total_amount, total_amount_cents, customer_id) VALUES ('till-1', 1, " +
         std::to_string(static_cast<double>(total_cents) / 100.0) + ", " + std::to_string(total_cents) + ", " +
         customer_sql + ")");
    return scalar_int("SELECT MAX(id) FROM sales");
  }

  // A ledger row written straight into the table (history that predates the test).
  void add_ledger_row(const std::string& id, const std::string& customer_id, const std::string& type,
                      std::int64_t points, std::int64_t balance_after, const std::string& created_at,
                      const std::string& reference = "Seeded") {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO loyalty_transactions (id, customer_row_id, customer_id, customer_name, transaction_type, points, "
        "balance_after, reference, created_at, created_by_name) SELECT ?1, id, customer_id, name, ?2, ?3, ?4, ?5, ?6, "
        "'Seed' FROM customers WHERE customer_id = ?7 AND deleted_at IS NULL",
        {id, type, points, balance_after, reference, created_at, customer_id});
    ASSERT_TRUE(done) << done.error().message;
  }

  void set_config(const std::string& json_text) {
    auto g = guard();
    auto done = db::conn_execute(
        *g, "INSERT OR REPLACE INTO settings (key, value) VALUES ('pos_loyalty_config', ?1)", {json_text});
    ASSERT_TRUE(done) << done.error().message;
  }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  std::int64_t balance(const std::string& customer_id) {
    return scalar_int("SELECT loyalty_points FROM customers WHERE customer_id = '" + customer_id + "'");
  }

  commands::SessionUser owner_;
};

}  // namespace pos::test
