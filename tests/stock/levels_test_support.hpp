// The stock-level, expiry board and storage zone commands over a real store
// database, with products, batches and sales seeded by plain SQL. The clock
// is pinned at 2026-03-01 10:00:00 UTC.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "commands/commands_test_support.hpp"
#include "stock/stock_commands.hpp"

namespace pos::test {

class LevelsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    stock::register_stock_level_commands(table);
    start(std::move(table));
  }

  // The answer as a value tree; a failure fails the test.
  json::Value call_value(const std::string& name, const std::string& body = "{}") {
    const auto text = call_text(name, body);
    auto parsed = json::parse_json_value_text(text);
    EXPECT_TRUE(parsed) << name << " " << body << ": " << text;
    return parsed.value_or(json::Value());
  }

  struct ProductRow {
    std::string barcode;
    std::int64_t stock = 10;
    std::int64_t min_stock = 5;
    std::optional<std::int64_t> cost_cents = std::nullopt;
    std::optional<double> cost_price = std::nullopt;
    std::optional<std::string> expiry_date = std::nullopt;
    std::string category = "General";
    std::optional<std::string> name = std::nullopt;
  };

  std::int64_t insert_product(const ProductRow& p) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, min_stock, "
                                 "cost_price, cost_price_cents, expiry_date, category) "
                                 "VALUES (?1, ?2, 5, 500, ?3, ?4, ?5, ?6, ?7, ?8)",
                                 {p.barcode, p.name.value_or("Product " + p.barcode), p.stock, p.min_stock,
                                  p.cost_price, p.cost_cents, p.expiry_date, p.category});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t insert_batch(const std::string& barcode, const std::string& batch_id,
                            const std::optional<std::string>& expiry, double quantity,
                            const std::optional<std::string>& zone = std::nullopt,
                            const std::optional<std::int64_t>& supplier = std::nullopt) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity, "
                                 "received_date, storage_zone_id, supplier_id) "
                                 "VALUES (?1, ?2, ?3, ?4, '2026-01-15', ?5, ?6)",
                                 {barcode, batch_id, expiry, quantity, zone, supplier});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // One sale holding one line of the product; answers the sale id.
  std::int64_t insert_sale(std::int64_t product_id, const std::string& barcode, std::int64_t quantity,
                           const std::string& timestamp, const std::string& payment_status = "paid",
                           const std::string& item_status = "pending") {
    auto g = guard();
    auto sale = db::conn_execute(*g,
                                 "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, "
                                 "payment_status) VALUES (?1, 'till-1', 5, 500, 1, ?2)",
                                 {timestamp, payment_status});
    EXPECT_TRUE(sale) << sale.error().message;
    const auto sale_id = db::last_insert_rowid(*g);
    auto line = db::conn_execute(*g,
                                 "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, "
                                 "unit_price, subtotal, item_status) VALUES (?1, ?2, ?3, 'x', ?4, 5, 5, ?5)",
                                 {sale_id, product_id, barcode, quantity, item_status});
    EXPECT_TRUE(line) << line.error().message;
    return sale_id;
  }
};

}  // namespace pos::test
