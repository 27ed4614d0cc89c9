// A store database with the dining-room commands, a signed-in waiter and
// seeding steps for floor tables, orders, items and payments.
#pragma once

#include <cstdint>
#include <string>

#include "../commands/commands_test_support.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::test {

class TableSessionTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    restaurant::register_restaurant_commands(table);
    start(std::move(table));
    user_ = sign_in("Nadia", "admin");
    exec("INSERT INTO floors (name) VALUES ('Main')");
    for (int n = 1; n <= 6; ++n) exec("INSERT INTO floor_tables (number, floor_id) VALUES (" + std::to_string(n) + ", 1)");
  }

  std::string open(std::int64_t table_id, const std::string& extra = "") {
    return call_text("restaurant_open_table_session",
                     "{\"tableId\":" + std::to_string(table_id) + extra + "}");
  }
  std::int64_t open_id(std::int64_t table_id) {
    const auto text = open(table_id);
    EXPECT_EQ(text.rfind("{\"id\":", 0), 0u) << text;
    return scalar_int("SELECT id FROM table_sessions WHERE table_id = " + std::to_string(table_id) +
                      " AND closed_at IS NULL");
  }

  // An open order on `table_id` linked both ways to the table's open session,
  // with the given money columns.
  std::int64_t seed_order(std::int64_t table_id, const std::string& money_columns = "", const std::string& money_values = "") {
    const auto session = scalar_int("SELECT id FROM table_sessions WHERE table_id = " + std::to_string(table_id) +
                                    " AND closed_at IS NULL");
    exec("INSERT INTO restaurant_orders (public_id, table_id, table_session_id" + money_columns + ") VALUES ('ord-" +
         std::to_string(++orders_) + "', " + std::to_string(table_id) + ", " + std::to_string(session) +
         money_values + ")");
    const auto order = scalar_int("SELECT MAX(id) FROM restaurant_orders");
    exec("UPDATE table_sessions SET restaurant_order_id = " + std::to_string(order) + " WHERE id = " +
         std::to_string(session));
    return order;
  }
  void seed_item(std::int64_t order_id, std::int64_t total_cents, const std::string& kitchen_status = "pending") {
    exec("INSERT INTO restaurant_order_items (order_id, barcode, name, quantity, unit_price_cents, total_cents, "
         "kitchen_status, course) VALUES (" +
         std::to_string(order_id) + ", 'b', 'Dish', 1, " + std::to_string(total_cents) + ", " +
         std::to_string(total_cents) + ", '" + kitchen_status + "', 2)");
  }
  void seed_payment(std::int64_t order_id, std::int64_t amount_cents, bool voided = false) {
    exec("INSERT INTO restaurant_payments (order_id, method, amount_cents, voided_at) VALUES (" +
         std::to_string(order_id) + ", 'cash', " + std::to_string(amount_cents) + ", " +
         (voided ? "datetime('now')" : "NULL") + ")");
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& r) { return r.get_text(0); });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  commands::SessionUser user_;
  int orders_ = 0;
};

}  // namespace pos::test
