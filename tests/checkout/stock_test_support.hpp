// A store database with products, variants and sale lines seeded by plain
// SQL, and the sale's transaction around the stage being tried.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "checkout/sale_item.hpp"
#include "commands/commands_test_support.hpp"
#include "db/transaction.hpp"

namespace pos::test {

class StockTest : public CommandsTest {
 protected:
  std::int64_t add_product(const std::string& barcode, std::int64_t stock, std::int64_t reserved = 0,
                           const std::string& type = "physical") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, stock_quantity, reserved_qty, product_type)"
                                 " VALUES (?1, ?2, 1.0, ?3, ?4, ?5)",
                                 {barcode, "Name " + barcode, stock, reserved, type});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t add_variant(const std::string& product_barcode, std::int64_t stock, std::int64_t reserved = 0,
                           bool active = true) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO product_variants (product_barcode, name, stock_quantity, "
                                 "reserved_quantity, is_active) VALUES (?1, 'V', ?2, ?3, ?4)",
                                 {product_barcode, stock, reserved, active});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  static checkout::SaleItem line(std::int64_t product_id, const std::string& barcode, std::int32_t quantity,
                                 std::optional<std::int64_t> variant_id = std::nullopt,
                                 std::optional<std::string> batch = std::nullopt) {
    checkout::SaleItem item;
    item.product_id = product_id;
    item.barcode = barcode;
    item.product_name = "Name " + barcode;
    item.quantity = quantity;
    item.variant_id = variant_id;
    item.batch_id = std::move(batch);
    return item;
  }

  // A `sale_items` row of one sale shared by the test; answers the line id.
  std::int64_t add_line_row(const checkout::SaleItem& item, std::optional<std::int64_t> frozen_cost = std::nullopt) {
    if (!sale_id_) {
      exec("INSERT INTO sales (device_id, total_amount, items_count) VALUES ('till', 0, 1)");
      sale_id_ = scalar_int("SELECT MAX(id) FROM sales");
    }
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, "
                                 "unit_price, subtotal, cost_price_cents_at_sale) VALUES (?1, ?2, ?3, ?4, ?5, 1, 1, ?6)",
                                 {*sale_id_, item.product_id, item.barcode, item.product_name, item.quantity,
                                  frozen_cost});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) { return row.get_text(0); });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<none>");
  }

  // Runs `stage` inside an immediate transaction as the sale does: committed
  // when it succeeds, rolled back when it fails. Answers the failure text.
  template <class Stage>
  std::string in_sale(Stage&& stage) {
    auto g = guard();
    auto tx = db::Transaction::immediate(*g);
    EXPECT_TRUE(tx) << tx.error().message;
    auto done = stage(*g);
    if (!done) return done.error().message;
    auto committed = tx->commit();
    return committed ? "" : committed.error().message;
  }

  std::optional<std::int64_t> sale_id_;
};

}  // namespace pos::test
