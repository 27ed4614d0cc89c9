// v66-v73: customer links on sales and service orders, the rental photo,
// Android security scans, channel roles, trade-in tenders and the checkout
// signal of customers.
#include "base/log.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_steps.hpp"

namespace pos::db::migrations {

Result<void> migration_v66(Connection& c) {
  TRY(add_column_if_missing(c, "sales", "customer_id", "TEXT"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_sales_customer_id ON sales(customer_id)"));
  log::target("app_lib::database")->info("v66: sales.customer_id ready for purchase history");
  return {};
}

Result<void> migration_v67(Connection& c) { return add_column_if_missing(c, "rental_contracts", "image_url", "TEXT"); }

Result<void> migration_v68(Connection& c) {
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS android_security_scans (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      phone_registration_id INTEGER,
      device_serial TEXT NOT NULL,
      report_id TEXT NOT NULL,
      rules_version TEXT NOT NULL,
      app_version TEXT NOT NULL,
      summary_json TEXT NOT NULL DEFAULT '{}',
      findings_json TEXT NOT NULL DEFAULT '[]',
      consent_json TEXT NOT NULL DEFAULT '{}',
      limitations_json TEXT NOT NULL DEFAULT '[]',
      online_checks_json TEXT NOT NULL DEFAULT '{}',
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      operator_user_id INTEGER
    ))sql"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_android_security_scans_created ON android_security_scans(created_at)"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_android_security_scans_serial ON android_security_scans(device_serial)"));
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS android_security_audit (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      scan_id INTEGER,
      action TEXT NOT NULL,
      detail_json TEXT NOT NULL DEFAULT '{}',
      created_at TEXT NOT NULL DEFAULT (datetime('now'))
    ))sql"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_android_security_audit_scan ON android_security_audit(scan_id)"));
  log::target("app_lib::database")->info("v68: android_security_scans + android_security_audit ready");
  return {};
}

Result<void> migration_v69(Connection& c) {
  // Existing channels take the role 'owner' through the column default.
  TRY(add_column_if_missing(c, "notification_channels", "role", "TEXT NOT NULL DEFAULT 'owner'"));
  return run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_notification_channels_role ON notification_channels(role)");
}

Result<void> migration_v70(Connection& c) {
  TRY(add_column_if_missing(c, "sales", "trade_in_amount", "REAL NOT NULL DEFAULT 0"));
  return add_column_if_missing(c, "sales", "trade_in_amount_cents", "INTEGER NOT NULL DEFAULT 0");
}

Result<void> migration_v71(Connection& c) {
  TRY(add_column_if_missing(c, "customers", "checkout_signal", "TEXT NOT NULL DEFAULT 'none'"));
  TRY(add_column_if_missing(c, "customers", "checkout_signal_note", "TEXT NOT NULL DEFAULT ''"));
  return run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_customers_checkout_signal ON customers(checkout_signal)");
}

Result<void> migration_v72(Connection& c) {
  // VIP standing is derived from purchases elsewhere; a manual 'vip' would be
  // a second authority. The tier drops to the retail price list; the signal
  // keeps its meaning as 'priority'.
  TRY(run_required(c, "UPDATE customers SET customer_tier = 'retail' WHERE customer_tier = 'vip'"));
  return run_required(c, "UPDATE customers SET checkout_signal = 'priority' WHERE checkout_signal = 'vip'");
}

Result<void> migration_v73(Connection& c) {
  TRY(add_column_if_missing(c, "service_orders", "customer_id", "TEXT"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_service_orders_customer_id ON service_orders(customer_id)"));
  // Phones compare with spaces, '-', '+', '(' and ')' removed and nothing
  // else; an order takes a customer only when exactly one matches (deleted
  // customers included), since two matches cannot tell who brought it in.
  // A phone of only such signs is no number and matches nobody.
  return run_required(c, R"sql(
    WITH normalized AS (
      SELECT customer_id, phone FROM (
        SELECT customer_id,
               REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(phone, ' ', ''), '-', ''), '+', ''), '(', ''), ')', '') AS phone
          FROM customers
         WHERE phone IS NOT NULL AND phone <> '')
       WHERE phone <> '')
    UPDATE service_orders
       SET customer_id = (
         SELECT n.customer_id FROM normalized n
          WHERE n.phone = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(service_orders.customer_phone,
                          ' ', ''), '-', ''), '+', ''), '(', ''), ')', ''))
     WHERE customer_id IS NULL AND customer_phone IS NOT NULL AND customer_phone <> ''
       AND (SELECT COUNT(*) FROM normalized n
             WHERE n.phone = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(service_orders.customer_phone,
                             ' ', ''), '-', ''), '+', ''), '(', ''), ')', '')) = 1)sql");
}

}  // namespace pos::db::migrations
