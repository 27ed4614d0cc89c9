// A real store database with the menu commands registered, and seeding of the
// products, sales and post-commit jobs the recipe deduction reads.
#pragma once

#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::test {

class MenuTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    restaurant::register_menu_commands(table);
    start(std::move(table));
  }

  std::int64_t add_product(const std::string& barcode, std::int64_t stock) {
    exec("INSERT INTO products (barcode, name, price, stock_quantity) VALUES ('" + barcode + "', 'P " + barcode +
         "', 1.0, " + std::to_string(stock) + ")");
    return scalar_int("SELECT id FROM products WHERE barcode = '" + barcode + "'");
  }

  std::int64_t stock_of(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }

  std::int64_t add_sale() {
    exec("INSERT INTO sales (device_id, total_amount, items_count) VALUES ('till-1', 10.0, 1)");
    return scalar_int("SELECT MAX(id) FROM sales");
  }

  void add_sale_line(std::int64_t sale_id, const std::string& barcode, std::int64_t quantity) {
    const auto product = scalar_int("SELECT id FROM products WHERE barcode = '" + barcode + "'");
    exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) "
         "VALUES (" + std::to_string(sale_id) + ", " + std::to_string(product) + ", '" + barcode + "', 'x', " +
         std::to_string(quantity) + ", 1.0, 1.0)");
  }

  std::int64_t add_job(std::int64_t sale_id, const std::string& kind = "recipe_deduction") {
    exec("INSERT INTO sale_post_commit_jobs (sale_id, kind) VALUES (" + std::to_string(sale_id) + ", '" + kind + "')");
    return scalar_int("SELECT MAX(id) FROM sale_post_commit_jobs");
  }
};

}  // namespace pos::test
