// Every sales-history command over a real store database, with sales seeded
// by plain SQL.
#pragma once

#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "sales/sales_commands.hpp"

namespace pos::test {

class SalesTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    sales::register_sales_commands(table);
    start(std::move(table));
    // The product every seeded line points at.
    exec("INSERT INTO products (id, barcode, name, price, price_cents, stock_quantity) VALUES (1, 'P1', 'Tea', 5, 500, 100)");
  }

  struct SaleRow {
    std::string timestamp = "2024-05-01 10:00:00";
    std::int64_t total_cents = 1000;
    std::int64_t items_count = 1;
    std::optional<std::int64_t> cashier_id = std::nullopt;
    std::string device_id = "till-1";
    std::string payment_status = "paid";
  };

  // Inserts one sale (total real and cents alike) and answers its id.
  std::int64_t insert_sale(const SaleRow& sale) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, "
                                 "items_count, cashier_id, payment_status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                 {sale.timestamp, sale.device_id, static_cast<double>(sale.total_cents) / 100.0,
                                  sale.total_cents, sale.items_count, sale.cashier_id, sale.payment_status});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // Adds one line to a sale and answers its id.
  std::int64_t insert_line(std::int64_t sale_id, const std::string& barcode, std::int64_t unit_cents = 500,
                           std::int64_t quantity = 1) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, "
                                 "unit_price, unit_price_cents, subtotal, subtotal_cents) "
                                 "VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                                 {sale_id, barcode, "Product " + barcode, quantity,
                                  static_cast<double>(unit_cents) / 100.0, unit_cents,
                                  static_cast<double>(unit_cents * quantity) / 100.0, unit_cents * quantity});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
};

}  // namespace pos::test
