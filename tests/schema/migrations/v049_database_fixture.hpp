// A database as release v49 left it, reduced to the tables and columns that
// migrations v50 to v76 read or change, and a runner over just those
// migrations.
#pragma once

#include <string>

#include "db/migration_runner.hpp"
#include "schema/migrations/migration_list.hpp"
#include "db/settings.hpp"
#include "db/db_test_support.hpp"

namespace pos::test {

inline constexpr const char* kV49TablesSql = R"sql(
  CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, role TEXT NOT NULL DEFAULT 'cashier');
  CREATE TABLE products (
    id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
    stock_quantity INTEGER NOT NULL DEFAULT 0, requires_serial INTEGER DEFAULT 0);
  CREATE TABLE suppliers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
  CREATE TABLE customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id TEXT NOT NULL, name TEXT NOT NULL, phone TEXT,
    customer_tier TEXT NOT NULL DEFAULT 'retail', is_deleted INTEGER NOT NULL DEFAULT 0);
  CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, payment_status TEXT NOT NULL DEFAULT 'paid', timestamp TEXT);
  CREATE TABLE sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL, barcode TEXT, imei TEXT, serial_number TEXT,
    phone_registration_id INTEGER);
  CREATE UNIQUE INDEX idx_sale_items_phone_registration_unique ON sale_items(phone_registration_id)
    WHERE phone_registration_id IS NOT NULL;
  CREATE TABLE phone_registrations (
    id INTEGER PRIMARY KEY AUTOINCREMENT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    purchase_date TEXT NOT NULL, seller_name TEXT NOT NULL, seller_phone TEXT NOT NULL, seller_cin TEXT NOT NULL,
    brand TEXT NOT NULL DEFAULT 'Brand', model TEXT NOT NULL DEFAULT 'Model', imei TEXT,
    purchase_price_cents INTEGER, product_barcode TEXT, deleted_at TEXT,
    is_sold INTEGER NOT NULL DEFAULT 0, sold_at TEXT);
  CREATE TABLE sold_imeis (
    imei TEXT PRIMARY KEY NOT NULL, sale_item_id INTEGER NOT NULL, sold_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (sale_item_id) REFERENCES sale_items(id) ON DELETE CASCADE);
  CREATE TABLE sold_serials (
    serial_number TEXT PRIMARY KEY, sale_item_id INTEGER NOT NULL, sold_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
  CREATE TABLE rental_contracts (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_name TEXT NOT NULL);
  CREATE TABLE stock_take_sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT, session_number TEXT NOT NULL, started_at TEXT NOT NULL,
    mode TEXT NOT NULL DEFAULT 'scan');
  CREATE TABLE stock_take_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT, session_id INTEGER NOT NULL, barcode TEXT NOT NULL,
    counted_qty INTEGER, approved INTEGER NOT NULL DEFAULT 0);
  CREATE TABLE user_permission_overrides (
    user_id INTEGER NOT NULL, permission TEXT NOT NULL, effective INTEGER NOT NULL, updated_at TEXT,
    PRIMARY KEY (user_id, permission));
  CREATE TABLE shift_exceptions (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER);
  CREATE TABLE service_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT, ticket_number INTEGER NOT NULL, customer_name TEXT NOT NULL,
    customer_phone TEXT NOT NULL DEFAULT '');
  CREATE TABLE inventory_adjustments (id INTEGER PRIMARY KEY AUTOINCREMENT, adjusted_by TEXT);
  CREATE TABLE stock_takes (id INTEGER PRIMARY KEY AUTOINCREMENT, started_by TEXT);
  CREATE TABLE schedule_shifts (id INTEGER PRIMARY KEY AUTOINCREMENT);
  CREATE TABLE waste_log (id INTEGER PRIMARY KEY AUTOINCREMENT, reason TEXT, recorded_at TEXT, recorded_by TEXT);
  CREATE TABLE product_batches (
    id INTEGER PRIMARY KEY AUTOINCREMENT, product_barcode TEXT, expiry_date TEXT, quantity REAL);
  CREATE TABLE notification_channels (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
  INSERT INTO settings (key, value) VALUES ('db_schema_version', '49');
)sql";

class V49Database : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, kSettingsTableSql);
    ASSERT_TRUE(db::create_migration_journal(*g));
    exec(*g, kV49TablesSql);
  }

  static db::MigrationPlan plan() {
    db::MigrationPlan p;
    db::append_migrations_v50_to_v76(p.steps);
    return p;
  }

  static Result<void> migrate_to(db::Connection& c, std::int64_t version) {
    return db::run_migrations(c, plan(), {.stop_at = version});
  }

  static std::string stored_version(db::Connection& c) {
    return db::read_setting_on(c, "db_schema_version").value().value_or("<none>");
  }

  // Rows written while the connection does not enforce foreign keys: data
  // that older releases, which did not, may have left behind.
  static void exec_without_foreign_keys(db::Connection& c, const std::string& sql) {
    exec(c, "PRAGMA foreign_keys = OFF;" + sql + "PRAGMA foreign_keys = ON;");
  }
};

}  // namespace pos::test
