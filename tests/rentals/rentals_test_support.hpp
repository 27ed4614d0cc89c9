// A store database with every rentals, bookshop and repair command, an admin
// signed in, the clock pinned and the shop's time zone fixed at UTC+1.
#pragma once

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "../commands/commands_test_support.hpp"
#include "rentals/rentals_commands.hpp"

namespace pos::test {

class RentalsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    const char* former = std::getenv("TZ");
    former_tz_ = former ? std::optional<std::string>(former) : std::nullopt;
    ::setenv("TZ", "XXX-1", 1);  // one hour east of UTC, no summer time
    ::tzset();
    services_.dispatch_notification = [this](std::string_view type, const json::Value& event) {
      std::lock_guard lock(events_mutex_);
      events_.push_back(std::string(type) + " " + json::json_value_to_text(event));
    };
    commands::CommandTable table;
    rentals::register_rentals_commands(table);
    start(std::move(table));
    sign_in("boss", "admin");
  }

  void TearDown() override {
    if (former_tz_) ::setenv("TZ", former_tz_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  void add_product(const std::string& barcode, int stock, int reserved = 0, const std::string& name = "Item") {
    exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity, reserved_quantity) VALUES ('" +
         barcode + "', '" + name + "', 10, 1000, " + std::to_string(stock) + ", " + std::to_string(reserved) + ")");
  }

  // Answers the new variant's id.
  std::int64_t add_variant(const std::string& product_barcode, int stock, int reserved = 0) {
    exec("INSERT INTO product_variants (product_barcode, name, stock_quantity, reserved_quantity) VALUES ('" +
         product_barcode + "', 'size', " + std::to_string(stock) + ", " + std::to_string(reserved) + ")");
    return scalar_int("SELECT MAX(id) FROM product_variants");
  }

  // Notification events handed over so far, as "type {json}".
  std::vector<std::string> events() {
    std::lock_guard lock(events_mutex_);
    return events_;
  }

  std::optional<std::string> former_tz_;
  std::mutex events_mutex_;
  std::vector<std::string> events_;
};

}  // namespace pos::test
