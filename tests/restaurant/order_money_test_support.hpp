// Orders with money on them: an order seeded with its totals, items with a
// barcode, products with stock, a linked sale whose recipe deduction really
// ran, and staff accounts with PINs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "accounts/pin_check.hpp"
#include "restaurant_test_support.hpp"

namespace pos::test {

struct MoneyOrderSeed {
  std::optional<std::int64_t> table_id = std::nullopt;
  std::string service_status = "served";
  std::string payment_status = "unpaid";
  std::int64_t subtotal_cents = 0;
  std::int64_t total_cents = 0;
  std::int64_t paid_cents = 0;
  std::int64_t balance_cents = 0;
  std::optional<std::int64_t> legacy_sale_id = std::nullopt;
  std::optional<std::string> deleted_at = std::nullopt;
};

struct MoneyItemSeed {
  std::string barcode = "SOUP";
  double quantity = 1;
  std::int64_t total_cents = 500;
  std::string kitchen_status = "pending";
};

class OrderMoneyTest : public RestaurantTest {
 protected:
  std::int64_t add_order(const MoneyOrderSeed& seed) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO restaurant_orders (public_id, table_id, service_status, payment_status, subtotal_cents, "
        "total_cents, paid_cents, balance_cents, legacy_sale_id, deleted_at) "
        "VALUES ('ord-' || (SELECT COUNT(*) + 1 FROM restaurant_orders), ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        {seed.table_id, seed.service_status, seed.payment_status, seed.subtotal_cents, seed.total_cents,
         seed.paid_cents, seed.balance_cents, seed.legacy_sale_id, seed.deleted_at});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t add_item(std::int64_t order_id, const MoneyItemSeed& seed = {}) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO restaurant_order_items (order_id, barcode, name, quantity, unit_price_cents, total_cents, "
        "kitchen_status) VALUES (?1, ?2, ?2, ?3, ?4, ?4, ?5)",
        {order_id, seed.barcode, seed.quantity, seed.total_cents, seed.kitchen_status});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t add_product(const std::string& barcode, std::int64_t stock) {
    exec("INSERT INTO products (barcode, name, price, stock_quantity) VALUES ('" + barcode + "', 'P " + barcode +
         "', 1.0, " + std::to_string(stock) + ")");
    return scalar_int("SELECT id FROM products WHERE barcode = '" + barcode + "'");
  }

  std::int64_t stock_of(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }

  // A sale of `quantity` dishes, with its recipe deduction job run for each
  // ingredient named, through the real deduction.
  std::int64_t sell_and_deduct(const std::string& dish, std::int64_t quantity,
                               std::initializer_list<std::string> ingredients) {
    exec("INSERT INTO sales (device_id, total_amount, items_count) VALUES ('till-1', 10.0, 1)");
    const auto sale = scalar_int("SELECT MAX(id) FROM sales");
    const auto product = scalar_int("SELECT id FROM products WHERE barcode = '" + dish + "'");
    exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) "
         "VALUES (" + std::to_string(sale) + ", " + std::to_string(product) + ", '" + dish + "', 'x', " +
         std::to_string(quantity) + ", 1.0, 1.0)");
    exec("INSERT INTO sale_post_commit_jobs (sale_id, kind) VALUES (" + std::to_string(sale) +
         ", 'recipe_deduction')");
    const auto job = scalar_int("SELECT MAX(id) FROM sale_post_commit_jobs");
    for (const auto& ingredient : ingredients) {
      EXPECT_EQ(call_text("apply_post_commit_recipe_deduction_once",
                          R"({"jobId":)" + std::to_string(job) + R"(,"saleId":)" + std::to_string(sale) +
                              R"(,"barcode":")" + ingredient + R"(","deduction":1})"),
                "null");
    }
    return sale;
  }

  // An account whose PIN is `pin` (stored as its Argon2 hash).
  std::int64_t add_user_with_pin(const std::string& name, const std::string& role, const std::string& pin) {
    const auto id = add_user(name, role);
    auto hash = accounts::hash_pin_argon2(pin);
    EXPECT_TRUE(hash) << hash.error().message;
    auto g = guard();
    auto done = db::conn_execute(*g, "UPDATE users SET pin = ?1 WHERE id = ?2", {hash.value_or(""), id});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // "subtotal/total/paid/balance status" of an order, for one-line checks.
  std::string money_of(std::int64_t order_id) {
    auto g = guard();
    auto text = db::query_row(
        *g,
        "SELECT subtotal_cents || '/' || total_cents || '/' || paid_cents || '/' || balance_cents || ' ' || "
        "payment_status FROM restaurant_orders WHERE id = ?1",
        {order_id}, db::read_text);
    return text.value_or("<missing>");
  }

  std::int64_t count(const std::string& table_and_where) {
    return scalar_int("SELECT COUNT(*) FROM " + table_and_where);
  }

  // The payload of the order's newest event of `type`, or "<none>".
  std::string last_payload(std::int64_t order_id, const std::string& type) {
    auto g = guard();
    auto text = db::query_optional_row(*g,
                                       "SELECT event_payload_json FROM restaurant_order_events WHERE order_id = ?1 "
                                       "AND event_type = ?2 ORDER BY id DESC LIMIT 1",
                                       {order_id, type}, db::read_text);
    if (!text || !*text) return "<none>";
    return **text;
  }
};

}  // namespace pos::test
