// A store database with the staff figure commands registered, and short ways
// to seed the rows the figures read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "../commands/commands_test_support.hpp"
#include "staff/staff_commands.hpp"

namespace pos::test {

class PerformanceTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    staff::register_performance_commands(table);
    start(std::move(table));
  }

  // A sale rung up by `cashier`; answers its id. A null status is written as NULL.
  std::int64_t sale(std::int64_t cashier, const std::string& timestamp, double total,
                    std::optional<std::string> status = std::string("paid"), std::int64_t items = 1,
                    double discount = 0) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sales (device_id, total_amount, items_count, cashier_id, timestamp, "
                                 "payment_status, discount_amount) VALUES ('till', ?1, ?2, ?3, ?4, ?5, ?6)",
                                 {total, items, cashier, timestamp, status, discount});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
  void voided_line(std::int64_t sale_id) {
    exec("INSERT OR IGNORE INTO products (id, barcode, name, price) VALUES (1, 'b', 'p', 1)");
    exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
         "item_status) VALUES (" + std::to_string(sale_id) + ", 1, 'b', 'p', 1, 1, 1, 'voided')");
  }
  void shift(std::int64_t user, const std::string& clock_in, double work_hours,
             const std::string& status = "completed") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO time_shifts (user_id, user_name, clock_in, status, work_hours) "
                                 "VALUES (?1, 'x', ?2, ?3, ?4)",
                                 {user, clock_in, status, work_hours});
    EXPECT_TRUE(done) << done.error().message;
  }
  void target(std::int64_t user, const std::string& granularity, double amount) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO user_targets (user_id, granularity, amount) VALUES (?1, ?2, ?3)",
                                 {user, granularity, amount});
    EXPECT_TRUE(done) << done.error().message;
  }
  void grant(std::int64_t user, const std::string& key) { set_override(user, key, true); }
};

}  // namespace pos::test
