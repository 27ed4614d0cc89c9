// The adjustment and inventory-workbook commands over a real store database
// in a temp folder, with helpers that seed products by plain SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/commands_test_support.hpp"
#include "stock/stock_commands.hpp"

namespace pos::test {

class AdjustmentTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    stock::register_adjustment_commands(table);
    start(std::move(table));
  }

  // A product with its price and, when given, its cost in cents.
  void insert_product(const std::string& barcode, const std::string& name, std::int64_t price_cents,
                      std::int64_t stock, std::optional<std::int64_t> cost_cents = std::nullopt,
                      std::int64_t min_stock = 5, const std::string& category = "General") {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity, "
        "category, min_stock) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        {barcode, name, static_cast<double>(price_cents) / 100.0, price_cents,
         cost_cents ? std::optional<double>(static_cast<double>(*cost_cents) / 100.0) : std::nullopt, cost_cents,
         stock, category, min_stock});
    ASSERT_TRUE(done) << done.error().message;
  }

  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<none>");
  }

  // Calls a command and answers its JSON text, or "ERR: <failure text>".
  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto answer = call(name, body);
    if (!answer.taken) return "NOT TAKEN";
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }
};

}  // namespace pos::test
