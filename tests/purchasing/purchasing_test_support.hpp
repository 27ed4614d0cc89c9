// Every purchasing command over a real store database, with suppliers and
// products seeded by plain SQL.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "commands/commands_test_support.hpp"
#include "purchasing/purchasing_commands.hpp"

namespace pos::test {

class PurchasingTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // The dispatcher keeps its own copy of the services: the clock reads
    // now_, so a test may move time on with set_now().
    services_.clock = [this] { return now_.load(); };
    commands::CommandTable table;
    purchasing::register_purchasing_commands(table);
    start(std::move(table));
  }

  void set_now(std::chrono::system_clock::time_point at) { now_.store(at); }

  // Adds a supplier and answers its id.
  std::int64_t add_supplier(const std::string& name) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO suppliers (name) VALUES (?1)", {name});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // Adds a product (price and cost in cents, with their REAL twins) and answers its id.
  std::int64_t add_product(const std::string& barcode, const std::string& name, std::int64_t stock = 0,
                           std::int64_t price_cents = 1000, std::int64_t cost_cents = 500) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, cost_price, "
                                 "cost_price_cents, stock_quantity) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                 {barcode, name, static_cast<double>(price_cents) / 100.0, price_cents,
                                  static_cast<double>(cost_cents) / 100.0, cost_cents, stock});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::atomic<std::chrono::system_clock::time_point> now_{kPinnedNow};
};

}  // namespace pos::test
