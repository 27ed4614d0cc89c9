// Unpaid counter orders on the sales table, seeded by plain SQL: products,
// unpaid sales with their lines, settings and store-credit accounts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "restaurant_test_support.hpp"

namespace pos::test {

struct UnpaidSaleSeed {
  std::optional<std::string> table_number = std::nullopt;
  std::string timestamp = "2026-03-01 10:00:00";
  std::optional<std::string> order_notes = std::nullopt;
  std::optional<std::string> kitchen_status = std::nullopt;
  std::string payment_status = "unpaid";
};

class TableSettlementTest : public RestaurantTest {
 protected:
  std::int64_t insert_product(const std::string& barcode, std::int64_t price_cents,
                              std::optional<std::int64_t> tax_rate_id = std::nullopt) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, category, tax_rate_id) "
        "VALUES (?1, ?2, ?3, ?4, 10, 'Food', ?5)",
        {barcode, "Dish " + barcode, static_cast<double>(price_cents) / 100.0, price_cents, tax_rate_id});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // An unpaid counter order without lines; add_line fills it.
  std::int64_t insert_unpaid_sale(const UnpaidSaleSeed& seed = {}) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, table_number, "
        "order_notes, kitchen_status, payment_status) VALUES (?1, 'till-1', 0, 0, 0, ?2, ?3, ?4, ?5)",
        {seed.timestamp, seed.table_number, seed.order_notes, seed.kitchen_status, seed.payment_status});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // A line at `unit_cents` each; the sale's total and item count follow.
  std::int64_t add_line(std::int64_t sale_id, std::int64_t product_id, std::int32_t quantity, std::int64_t unit_cents) {
    auto g = guard();
    const std::int64_t subtotal = unit_cents * quantity;
    auto done = db::conn_execute(
        *g,
        "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
        "subtotal, subtotal_cents, category) SELECT ?1, id, barcode, name, ?2, ?3, ?4, ?5, ?6, category "
        "FROM products WHERE id = ?7",
        {sale_id, quantity, static_cast<double>(unit_cents) / 100.0, unit_cents, static_cast<double>(subtotal) / 100.0,
         subtotal, product_id});
    EXPECT_TRUE(done) << done.error().message;
    const auto line_id = db::last_insert_rowid(*g);
    auto totals = db::conn_execute(
        *g,
        "UPDATE sales SET total_amount_cents = total_amount_cents + ?1, total_amount = total_amount + ?2, "
        "items_count = items_count + ?3 WHERE id = ?4",
        {subtotal, static_cast<double>(subtotal) / 100.0, quantity, sale_id});
    EXPECT_TRUE(totals) << totals.error().message;
    return line_id;
  }

  void put_setting(const std::string& key, const std::optional<std::string>& value) {
    auto g = guard();
    auto done = value ? db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, *value})
                      : db::conn_execute(*g, "DELETE FROM settings WHERE key = ?1", {key});
    ASSERT_TRUE(done) << done.error().message;
  }

  // The first column of the first row as text ("<null>" for NULL).
  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT CAST((" + sql + ") AS TEXT)", {}, db::read_optional_text);
    return value ? value->value_or("<null>") : "ERR: " + value.error().message;
  }
};

}  // namespace pos::test
