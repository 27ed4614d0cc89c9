// The layaway and checkout commands over a real store database, with products
// seeded by plain SQL and their stock and reservations read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checkout/checkout_commands.hpp"
#include "commands/commands_test_support.hpp"
#include "customers/customer_commands.hpp"
#include "customers/layaway_records.hpp"

namespace pos::test {

class LayawayTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    customers::register_layaway_commands(table);
    checkout::register_checkout_commands(table);
    start(std::move(table));
  }

  std::int64_t add_product(const std::string& barcode, std::int64_t stock, std::int64_t reserved = 0) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, reserved_qty) "
                                 "VALUES (?1, ?2, 10.0, 1000, ?3, ?4)",
                                 {barcode, "Product " + barcode, stock, reserved});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t reserved(const std::string& barcode) {
    return scalar_int("SELECT reserved_qty FROM products WHERE barcode = '" + barcode + "'");
  }
  std::int64_t stock(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto answer = call(name, body);
    if (!answer.taken) return "NOT TAKEN";
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  // A command that answers one layaway, read back as the record.
  customers::LayawayRecord layaway(const std::string& name, const std::string& body) {
    const auto text = call_text(name, body);
    auto record = json::from_text<customers::LayawayRecord>(text);
    EXPECT_TRUE(record) << name << " " << body << " -> " << text;
    return record.value_or(customers::LayawayRecord{});
  }

  template <class T>
  std::vector<T> list(const std::string& name, const std::string& body) {
    const auto text = call_text(name, body);
    auto rows = json::from_text<std::vector<T>>(text);
    EXPECT_TRUE(rows) << name << " " << body << " -> " << text;
    return rows.value_or(std::vector<T>{});
  }

  // A JSON string literal holding `text` (items_json travels as text).
  static std::string quoted_json(const std::string& text) { return json::to_text(text); }

  static std::string create_body(const std::string& items_json, std::int64_t total, std::int64_t deposit = 0,
                                 const std::string& extra = "") {
    return R"({"input":{"customer_name":"Amina","customer_phone":"0550","items_json":)" + quoted_json(items_json) +
           R"(,"total_cents":)" + std::to_string(total) + R"(,"deposit_cents":)" + std::to_string(deposit) + extra +
           "}}";
  }
};

}  // namespace pos::test
