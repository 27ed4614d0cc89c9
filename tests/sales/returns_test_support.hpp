// The returns commands over a real store database, with a terminal channel
// to listen on and helpers that seed products, sales and devices by SQL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/broadcast_channel.hpp"
#include "commands/commands_test_support.hpp"
#include "sales/sales_commands.hpp"

namespace pos::test {

class ReturnsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.terminal_updates = std::make_shared<commands::BroadcastChannel>();
    commands::CommandTable table;
    sales::register_return_commands(table);
    start(std::move(table));
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto answer = call(name, body);
    if (!answer.taken) return "NOT TAKEN";
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value ? value->value_or("<null>") : "<error>";
  }

  void insert_product(const std::string& barcode, std::int64_t stock) {
    exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity) VALUES ('" + barcode +
         "', 'Product " + barcode + "', 5.0, 500, " + std::to_string(stock) + ")");
  }

  std::int64_t stock_of(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }

  // A paid sale with one line of the product `barcode` (which must exist);
  // answers the sale id.
  std::int64_t insert_sale_line(const std::string& barcode, const std::string& extra_columns = "",
                                const std::string& extra_values = "") {
    exec("INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count) VALUES "
         "('2026-03-01 09:00:00', 'till', 5.0, 500, 1)");
    const auto sale = scalar_int("SELECT MAX(id) FROM sales");
    exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal" +
         extra_columns + ") VALUES (" + std::to_string(sale) + ", (SELECT id FROM products WHERE barcode = '" +
         barcode + "'), '" + barcode + "', 'x', 1, 5.0, 5.0" + extra_values + ")");
    return sale;
  }

  // The ret argument of a pending return of `quantity` units of `barcode`;
  // `more` adds members ("," first).
  static std::string ret(const std::string& barcode, int quantity, const std::string& more = "") {
    return R"({"ret":{"product_barcode":")" + barcode + R"(","product_name":"Item )" + barcode +
           R"(","quantity":)" + std::to_string(quantity) + R"(,"reason":"Damaged","status":"Pending")" + more + "}}";
  }

  std::int64_t add_return(const std::string& body) {
    const auto answer = call_text("add_return", body);
    EXPECT_EQ(answer.find("ERR"), std::string::npos) << answer;
    return answer.find("ERR") == std::string::npos ? std::stoll(answer) : -1;
  }

  std::string set_status(std::int64_t id, const std::string& status) {
    return call_text("update_return_status",
                     R"({"id":)" + std::to_string(id) + R"(,"status":")" + status + R"("})");
  }
};

}  // namespace pos::test
