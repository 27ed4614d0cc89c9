// Counter kitchen orders over a real store database: the dining-room
// commands with the sales-history deletion commands beside them, an admin
// signed in, and helpers that seed products and build order lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "commands/commands_test_support.hpp"
#include "restaurant/restaurant_commands.hpp"
#include "sales/sales_commands.hpp"

namespace pos::test {

struct ProductSeed {
  std::int64_t price_cents = 500;
  std::int64_t stock = 10;
  std::int64_t reserved = 0;
  std::string product_type = "physical";
  std::int64_t requires_prescription = 0;
  std::string category = "Kitchen";
  std::optional<std::int64_t> prep_time = std::nullopt;
  std::optional<std::int64_t> cost_price_cents = std::nullopt;
};

class CounterKitchenTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.kds_token = "0a1b2c";
    // The dispatcher keeps its own copy of the services: the clock reads
    // `now_`, which a test moves between calls.
    services_.clock = [this] { return now_; };
    commands::CommandTable table;
    restaurant::register_restaurant_commands(table);
    sales::register_deletion_commands(table);
    start(std::move(table));
    sign_in("Ana", "admin");
  }

  std::int64_t insert_product(const std::string& barcode, const ProductSeed& seed = {}) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, reserved_qty, product_type, "
        "requires_prescription, category, prep_time, cost_price_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "?10, ?11)",
        {barcode, "Dish " + barcode, static_cast<double>(seed.price_cents) / 100.0, seed.price_cents, seed.stock,
         seed.reserved, seed.product_type, seed.requires_prescription, seed.category, seed.prep_time,
         seed.cost_price_cents});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // One `SaleItem` as the till sends it, at `price` a unit.
  static std::string line(std::int64_t product_id, const std::string& barcode, std::int32_t quantity, double price,
                          const std::string& extra = "") {
    return fmt::format(
        R"({{"sale_id":0,"product_id":{},"barcode":"{}","product_name":"Dish {}","quantity":{},"unit_price":{},"subtotal":{}{}}})",
        product_id, barcode, barcode, quantity, price, price * quantity, extra);
  }

  // create_kitchen_order with `items` (a JSON list) and the rest given as
  // JSON members.
  std::string create(const std::string& items, const std::string& table_number = "null",
                     const std::string& item_notes = "[]") {
    return call_text("create_kitchen_order",
                     R"({"deviceId":"till-1","items":)" + items + R"(,"tableNumber":)" + table_number +
                         R"(,"orderType":"dine_in","orderNotes":null,"itemNotes":)" + item_notes + "}");
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value ? value->value_or("NULL") : "ERR";
  }

  std::int64_t stock_of(std::int64_t product_id) {
    return scalar_int("SELECT stock_quantity FROM products WHERE id = " + std::to_string(product_id));
  }

  std::chrono::system_clock::time_point now_ = kPinnedNow;
};

}  // namespace pos::test
