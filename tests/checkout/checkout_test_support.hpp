// The checkout's commands over a real store database, with helpers that seed
// products, customers and cameras by plain SQL and build sale lines.
#pragma once

#include <cstdint>
#include <string>

#include "checkout/checkout_commands.hpp"
#include "checkout/sale_request.hpp"
#include "commands/commands_test_support.hpp"

namespace pos::test {

class CheckoutTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    checkout::register_checkout_commands(table);
    start(std::move(table));
  }

  std::int64_t insert_product(const std::string& barcode, std::int64_t price_cents, std::int64_t stock = 10) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, stock_quantity) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5)",
                                 {barcode, "Product " + barcode, static_cast<double>(price_cents) / 100.0,
                                  price_cents, stock});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // A line of that product under its own barcode (the stock and cost-layer
  // steps follow the barcode).
  checkout::SaleItem line(std::int64_t product_id, std::int32_t quantity, double unit_price) {
    checkout::SaleItem item;
    item.product_id = product_id;
    item.barcode = text_value("SELECT barcode FROM products WHERE id = " + std::to_string(product_id));
    item.product_name = "Product " + std::to_string(product_id);
    item.quantity = quantity;
    item.unit_price = unit_price;
    item.subtotal = unit_price * quantity;
    return item;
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
};

}  // namespace pos::test
