// The register's commands, the checkout and the returns over a real store
// database, with items seeded by plain SQL (identity keys computed as the
// register computes them).
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "checkout/checkout_commands.hpp"
#include "commands/commands_test_support.hpp"
#include "electronics/electronics_commands.hpp"
#include "electronics/identity_keys.hpp"
#include "sales/sales_commands.hpp"

namespace pos::test {

struct ItemSeed {
  std::string brand = "Brand";
  std::string model = "Model";
  std::string serial;
  std::string imei;
  std::string imei2;
  std::string mac;
  std::string barcode;
  std::string lifecycle = "in_stock";
  std::string updated_at = "2026-03-01T10:00:00+00:00";
  bool deleted = false;
};

class ElectronicsQueryTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    electronics::register_electronics_commands(table);
    checkout::register_checkout_commands(table);
    sales::register_return_commands(table);
    start(std::move(table));
  }

  std::int64_t insert_item(const ItemSeed& seed) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO electronics_register (created_at, updated_at, brand, model, serial_number, imei, imei2, "
        "mac_address, product_barcode, lifecycle_status, serial_norm, imei_norm, imei2_norm, mac_norm, "
        "deleted_at, deleted_by, deleted_reason) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
        "?13, ?14, ?15, ?16)",
        {seed.updated_at, seed.brand, seed.model, seed.serial, seed.imei, seed.imei2, seed.mac, seed.barcode,
         seed.lifecycle, electronics::normalize_serial(seed.serial), electronics::normalize_imei(seed.imei),
         electronics::normalize_imei(seed.imei2), electronics::normalize_mac(seed.mac),
         seed.deleted ? db::Param("2026-02-01T00:00:00+00:00") : db::Param(nullptr),
         seed.deleted ? db::Param("1|Nadia") : db::Param(nullptr),
         seed.deleted ? db::Param("soft-delete") : db::Param(nullptr)});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  void insert_product(const std::string& barcode, std::int64_t stock) {
    exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity) VALUES ('" + barcode +
         "', 'Product " + barcode + "', 50.0, 5000, " + std::to_string(stock) + ")");
  }

  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value ? value->value_or("<null>") : "<error>";
  }

  // The answer parsed, for checks by key; null when it failed.
  json::Value answer_value(const std::string& name, const std::string& body) {
    const auto text = call_text(name, body);
    auto parsed = json::parse_json_value_text(text);
    EXPECT_TRUE(parsed) << name << ": " << text;
    return parsed.value_or(json::Value());
  }

  static std::string member_text(const json::Value& value, std::string_view key) {
    const json::Value* member = value.get(key);
    return member ? json::json_value_to_text(*member) : "<absent>";
  }
};

}  // namespace pos::test
