// The catalogue's commands over a real store database in a temp folder, with
// helpers that seed products and sales by plain SQL.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/catalog_commands.hpp"
#include "commands/commands_test_support.hpp"

namespace pos::test {

class CatalogTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    catalog::register_catalog_commands(table);
    start(std::move(table));
  }

  // Inserts a product with the columns most tests care about; answers its id.
  std::int64_t insert_product(const std::string& barcode, const std::string& name, std::int64_t price_cents,
                              std::int64_t stock = 10, const std::string& category = "General",
                              std::int64_t min_stock = 5) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, category, "
                                 "min_stock) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                 {barcode, name, static_cast<double>(price_cents) / 100.0, price_cents, stock,
                                  category, min_stock});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // Registers a handset whose product barcode is `barcode`; answers its id.
  std::int64_t insert_phone_registration(const std::string& barcode, const std::string& imei = "356938035643809") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, "
                                 "seller_cin, brand, model, connection_type, source_device_id, product_barcode) "
                                 "VALUES (?1, '2026-01-01', 'S', '0600000000', 'AB1', 'X', 'Y', 'usb', 'dev', ?2)",
                                 {imei, barcode});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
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
