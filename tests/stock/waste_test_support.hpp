// A store database with the waste commands registered, an administrator
// signed in and the data folder pointed at the fixture's temp folder.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "commands/commands_test_support.hpp"
#include "json/json.hpp"
#include "stock/stock_commands.hpp"

namespace pos::json {
// Failed comparisons show the JSON text.
inline void PrintTo(const Value& value, std::ostream* out) { *out << json_value_to_text(value); }
}  // namespace pos::json

namespace pos::test {

class WasteTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.data_dir = dir_.path();
    commands::CommandTable table;
    stock::register_waste_commands(table);
    start(std::move(table));
    admin_ = sign_in("Ana", "admin");
  }

  // The answer's JSON, or the failure text.
  std::string call_text(const std::string& name, const std::string& body = "{}") { return text_of(call(name, body)); }

  // The answer as a value; a failure fails the test.
  json::Value call_value(const std::string& name, const std::string& body = "{}") {
    auto answer = call(name, body);
    if (!answer.result || !*answer.result) {
      ADD_FAILURE() << name << " " << body << ": " << text_of(answer);
      return json::Value();
    }
    return **answer.result;
  }

  void add_product(const std::string& barcode, const std::string& name, std::int64_t stock,
                   std::optional<std::int64_t> cost_cents = std::nullopt, const std::string& category = "General") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, cost_price_cents, "
                                 "stock_quantity, category) VALUES (?1, ?2, 10.0, 1000, ?3, ?4, ?5)",
                                 {barcode, name, cost_cents, stock, category});
    ASSERT_TRUE(done) << done.error().message;
  }

  std::int64_t add_batch(const std::string& barcode, const std::string& code, double quantity,
                         std::optional<std::string> expiry = std::nullopt,
                         std::optional<std::int64_t> supplier = std::nullopt,
                         std::optional<std::string> zone = std::nullopt,
                         std::optional<std::string> received = std::nullopt) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO product_batches (product_barcode, batch_id, quantity, expiry_date, "
                                 "supplier_id, storage_zone_id, received_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                 {barcode, code, quantity, expiry, supplier, zone, received});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  void place(const std::string& barcode, const std::string& zone) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO product_storage (product_barcode, zone_id) VALUES (?1, ?2)",
                                 {barcode, zone});
    ASSERT_TRUE(done) << done.error().message;
  }

  double scalar_real(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) { return row.get_double(0); });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or(-1);
  }

  std::int64_t stock_of(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }
  double batch_quantity(std::int64_t id) {
    return scalar_real("SELECT quantity FROM product_batches WHERE id = " + std::to_string(id));
  }

  commands::SessionUser admin_;
};

// A member of an answered object, or null.
inline const json::Value& member(const json::Value& value, std::string_view key) {
  static const json::Value kNull;
  const json::Value* found = value.get(key);
  return found ? *found : kNull;
}

}  // namespace pos::test
