// A shop with a long sales history, for timing the history and its
// statistics: paid sales of three lines each spread one a minute from
// 2024-01-01, a product catalogue, cashiers, customers on every third sale,
// and returns (three in four completed with a refund). Seeded with plain SQL
// in one immediate transaction on a store database opened by
// db::open_store_database; ids continue after whatever the file holds.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"

namespace pos::bench {

struct SalesHistorySize {
  std::int64_t sales = 1'000'000;
  std::int64_t returns = 20'000;
  std::int64_t products = 5'000;  // barcodes "P1" ... "P<n>", names "Product <n>"
  std::int64_t cashiers = 5;
  std::int64_t customers = 1'000;  // public ids "C-1" ... "C-<n>"
};

// What the seeding made, for the timings that query it.
struct SalesHistorySeed {
  std::int64_t first_sale_id = 0;
  std::int64_t first_cashier_id = 0;
};

// A sale's product k (0, 1, 2) is product number ((i * 3 + k) * 7919) % products
// + 1 for the i-th seeded sale (from 1); its unit price in cents is
// 100 + (number % 50) * 10, quantity 1. Every line of a product is found by
// searching its barcode.
inline Result<SalesHistorySeed> seed_sales_history(db::Connection& c, const SalesHistorySize& size = {}) {
  const auto max_id = [&](const char* table) {
    return db::query_row(c, std::string("SELECT COALESCE(MAX(id), 0) FROM ") + table, {}, db::read_int64);
  };
  TRY(db::conn_execute_no_params(c, "BEGIN IMMEDIATE"));
  auto seeded = [&]() -> Result<SalesHistorySeed> {
    const auto user_base = TRY(max_id("users"));
    const auto product_base = TRY(max_id("products"));
    const auto sale_base = TRY(max_id("sales"));
    TRY(db::conn_execute(c,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                         "INSERT INTO users (id, name, role) SELECT ?1 + i, 'Bench cashier ' || i, 'cashier' FROM n",
                         {user_base, size.cashiers}));
    TRY(db::conn_execute(c,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                         "INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents, "
                         "stock_quantity, category, min_stock) SELECT ?1 + i, 'P' || i, 'Product ' || i, "
                         "(100 + (i % 50) * 10) / 100.0, 100 + (i % 50) * 10, (60 + (i % 50) * 5) / 100.0, "
                         "60 + (i % 50) * 5, 1000000, 'General', 5 FROM n",
                         {product_base, size.products}));
    TRY(db::conn_execute(c,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                         "INSERT INTO customers (customer_id, name) SELECT 'C-' || i, 'Customer ' || i FROM n",
                         {size.customers}));
    TRY(db::conn_execute(
        c,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2), "
        "priced(i, cents) AS (SELECT i, 300 + (((i * 3) * 7919 % ?3 + 1) % 50) * 10 "
        "+ (((i * 3 + 1) * 7919 % ?3 + 1) % 50) * 10 + (((i * 3 + 2) * 7919 % ?3 + 1) % 50) * 10 FROM n) "
        "INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, cashier_id, "
        "customer_id, payment_method, payment_status, subtotal, subtotal_cents, amount_received, "
        "amount_received_cents, change_given, change_given_cents) "
        "SELECT ?1 + i, datetime('2024-01-01', '+' || (i * 60) || ' seconds'), 'till-' || (i % 4 + 1), "
        "cents / 100.0, cents, 3, ?4 + 1 + i % ?5, CASE WHEN i % 3 = 0 THEN 'C-' || (i % ?6 + 1) END, "
        "CASE WHEN i % 4 = 0 THEN 'card' ELSE 'cash' END, 'paid', cents / 100.0, cents, "
        "(cents / 1000 + 1) * 10.0, (cents / 1000 + 1) * 1000, ((cents / 1000 + 1) * 1000 - cents) / 100.0, "
        "(cents / 1000 + 1) * 1000 - cents FROM priced",
        {sale_base, size.sales, size.products, user_base, size.cashiers, size.customers}));
    TRY(db::conn_execute(
        c,
        "WITH k(j) AS (VALUES (0), (1), (2)), "
        "lines(sale_id, p) AS (SELECT s.id, ((s.id - ?1) * 3 + k.j) * 7919 % ?2 + 1 FROM sales s, k WHERE s.id > ?1) "
        "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
        "subtotal, subtotal_cents, cost_price_cents_at_sale, item_status) "
        "SELECT sale_id, ?3 + p, 'P' || p, 'Product ' || p, 1, (100 + (p % 50) * 10) / 100.0, 100 + (p % 50) * 10, "
        "(100 + (p % 50) * 10) / 100.0, 100 + (p % 50) * 10, 60 + (p % 50) * 5, 'completed' FROM lines "
        "ORDER BY sale_id",
        {sale_base, size.products, product_base}));
    // Returns of the first line of every (sales / returns)-th sale, dated a
    // day after it.
    TRY(db::conn_execute(
        c,
        "WITH RECURSIVE n(r) AS (SELECT 1 UNION ALL SELECT r + 1 FROM n WHERE r < ?2) "
        "INSERT INTO returns (product_barcode, product_name, quantity, reason, status, refund_amount, "
        "refund_amount_cents, original_sale_id, created_at, updated_at, completed_at) "
        "SELECT si.barcode, si.product_name, 1, 'DEFECTIVE', CASE WHEN n.r % 4 = 0 THEN 'PENDING' ELSE 'COMPLETED' END, "
        "si.unit_price, si.unit_price_cents, s.id, datetime(s.timestamp, '+1 day'), datetime(s.timestamp, '+1 day'), "
        "CASE WHEN n.r % 4 = 0 THEN NULL ELSE datetime(s.timestamp, '+1 day') END "
        "FROM n JOIN sales s ON s.id = ?1 + n.r * (?3 / ?2) "
        "JOIN sale_items si ON si.id = (SELECT MIN(id) FROM sale_items WHERE sale_id = s.id)",
        {sale_base, size.returns, size.sales}));
    return SalesHistorySeed{.first_sale_id = sale_base + 1, .first_cashier_id = user_base + 1};
  }();
  if (!seeded) {
    (void)db::conn_execute_no_params(c, "ROLLBACK");
    return seeded;
  }
  TRY(db::conn_execute_no_params(c, "COMMIT"));
  return seeded;
}

}  // namespace pos::bench
