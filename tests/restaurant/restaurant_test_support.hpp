// The dining room's commands over a real store database, with helpers that
// seed floors, tables, orders, items and payments by plain SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/commands_test_support.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::test {

// The columns an order test usually varies; the rest take the table's defaults.
struct OrderSeed {
  std::optional<std::int64_t> table_id = std::nullopt;
  std::string service_status = "new";
  std::string payment_status = "unpaid";
  std::string order_type = "dine_in";
  std::string opened_at = "2026-03-01 10:00:00";
  std::int64_t total_cents = 0;
  std::optional<std::string> deleted_at = std::nullopt;
};

// The columns an item test usually varies.
struct ItemSeed {
  std::string name = "Soup";
  double quantity = 1;
  std::int64_t unit_price_cents = 500;
  std::int32_t course = 0;
  std::string kitchen_status = "pending";
  std::string created_at = "2026-03-01 10:00:00";
};

class RestaurantTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    restaurant::register_restaurant_commands(table);
    start(std::move(table));
  }

  std::int64_t insert_floor(const std::string& name = "Main") {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO floors (name) VALUES (?1)", {name});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t insert_table(std::int64_t floor_id, std::int64_t number, const std::string& status = "available") {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO floor_tables (number, name, floor_id, status) VALUES (?1, ?2, ?3, ?4)",
                                 {number, "T" + std::to_string(number), floor_id, status});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t insert_order(const std::string& public_id, const OrderSeed& seed = {}) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO restaurant_orders (public_id, table_id, service_status, payment_status, order_type, opened_at, "
        "total_cents, balance_cents, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8)",
        {public_id, seed.table_id, seed.service_status, seed.payment_status, seed.order_type, seed.opened_at,
         seed.total_cents, seed.deleted_at});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t insert_item(std::int64_t order_id, const ItemSeed& seed = {}) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO restaurant_order_items (order_id, barcode, name, quantity, unit_price_cents, total_cents, "
        "course, kitchen_status, created_at) VALUES (?1, '', ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {order_id, seed.name, seed.quantity, seed.unit_price_cents,
         static_cast<std::int64_t>(seed.quantity * static_cast<double>(seed.unit_price_cents)), seed.course,
         seed.kitchen_status, seed.created_at});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t insert_payment(std::int64_t order_id, std::int64_t amount_cents, const std::string& method = "cash",
                              const std::string& captured_at = "2026-03-01 10:30:00") {
    auto g = guard();
    auto done = db::conn_execute(
        *g, "INSERT INTO restaurant_payments (order_id, method, amount_cents, captured_at) VALUES (?1, ?2, ?3, ?4)",
        {order_id, method, amount_cents, captured_at});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
};

}  // namespace pos::test
