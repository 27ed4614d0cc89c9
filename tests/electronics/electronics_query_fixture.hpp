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

// An item to seed, built by naming only what a test cares about:
// item().serial("A").barcode("P").
struct ItemSeed {
  std::string brand_ = "Brand";
  std::string model_ = "Model";
  std::string serial_;
  std::string imei_;
  std::string imei2_;
  std::string mac_;
  std::string barcode_;
  std::string lifecycle_ = "in_stock";
  std::string updated_at_ = "2026-03-01T10:00:00+00:00";
  bool deleted_ = false;

  ItemSeed& brand(std::string v) { return brand_ = std::move(v), *this; }
  ItemSeed& model(std::string v) { return model_ = std::move(v), *this; }
  ItemSeed& serial(std::string v) { return serial_ = std::move(v), *this; }
  ItemSeed& imei(std::string v) { return imei_ = std::move(v), *this; }
  ItemSeed& imei2(std::string v) { return imei2_ = std::move(v), *this; }
  ItemSeed& mac(std::string v) { return mac_ = std::move(v), *this; }
  ItemSeed& barcode(std::string v) { return barcode_ = std::move(v), *this; }
  ItemSeed& lifecycle(std::string v) { return lifecycle_ = std::move(v), *this; }
  ItemSeed& updated_at(std::string v) { return updated_at_ = std::move(v), *this; }
  ItemSeed& deleted(bool v) { return deleted_ = v, *this; }
};

inline ItemSeed item() { return ItemSeed{}; }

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
        {seed.updated_at_, seed.brand_, seed.model_, seed.serial_, seed.imei_, seed.imei2_, seed.mac_, seed.barcode_,
         seed.lifecycle_, electronics::normalize_serial(seed.serial_), electronics::normalize_imei(seed.imei_),
         electronics::normalize_imei(seed.imei2_), electronics::normalize_mac(seed.mac_),
         seed.deleted_ ? db::Param("2026-02-01T00:00:00+00:00") : db::Param(nullptr),
         seed.deleted_ ? db::Param("1|Nadia") : db::Param(nullptr),
         seed.deleted_ ? db::Param("soft-delete") : db::Param(nullptr)});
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
