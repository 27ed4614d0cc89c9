// The cart and exchange commands over a real store database, with helpers
// that seed products and sales by plain SQL.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/product_store.hpp"
#include "checkout/cart_commands.hpp"
#include "checkout/cart_store.hpp"
#include "commands/commands_test_support.hpp"

namespace pos::test {

class CartTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // The carts live for the whole process: every test starts with none.
    checkout::shopping_carts().write([](checkout::CartMap& carts) { carts.clear(); });
    commands::CommandTable table;
    checkout::register_cart_commands(table);
    start(std::move(table));
  }

  std::int64_t insert_product(const std::string& barcode, const std::string& name, std::int64_t price_cents,
                              std::int64_t stock = 10, std::int64_t cost_cents = 0) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, cost_price, "
                                 "cost_price_cents, stock_quantity, category, min_stock) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'General', 0)",
                                 {barcode, name, static_cast<double>(price_cents) / 100.0, price_cents,
                                  static_cast<double>(cost_cents) / 100.0, cost_cents, stock});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // A checkout scan from `device` of the product with `barcode`.
  void scan(const std::string& device, const std::string& barcode) {
    auto product = catalog::db_get_product(*db_, barcode);
    ASSERT_TRUE(product && *product) << barcode;
    checkout::scan_into_cart(checkout::shopping_carts(), device, **product);
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto answer = call(name, body);
    if (!answer.taken) return "NOT TAKEN";
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  checkout::CartMap carts() { return checkout::shopping_carts().snapshot(); }
};

}  // namespace pos::test
