// A database holding the few shop tables that the event-history, loyalty and
// purchase-order set-ups read and reference, with only the columns they use.
#pragma once

#include <string>

#include "db/db_test_support.hpp"

namespace pos::test {

inline constexpr const char* kShopTablesSql = R"sql(
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id TEXT NOT NULL, name TEXT NOT NULL,
                        loyalty_points INTEGER NOT NULL DEFAULT 0, deleted_at TEXT);
CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT NOT NULL UNIQUE, name TEXT NOT NULL DEFAULT '',
                       cost_price REAL, cost_price_cents INTEGER, stock_quantity INTEGER NOT NULL DEFAULT 0);
CREATE TABLE suppliers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                    total_amount REAL NOT NULL DEFAULT 0, total_amount_cents INTEGER NOT NULL DEFAULT 0,
                    cashier_id INTEGER REFERENCES users(id), customer_id TEXT);
CREATE TABLE sale_items (id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL REFERENCES sales(id),
                         barcode TEXT NOT NULL, product_name TEXT NOT NULL, quantity INTEGER NOT NULL,
                         subtotal REAL NOT NULL, subtotal_cents INTEGER NOT NULL DEFAULT 0);
CREATE TABLE grn (id INTEGER PRIMARY KEY AUTOINCREMENT, grn_number INTEGER NOT NULL, po_id TEXT, supplier_name TEXT,
                  received_at TEXT NOT NULL, received_by TEXT);
CREATE TABLE grn_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, grn_id INTEGER NOT NULL REFERENCES grn(id),
                        product_barcode TEXT NOT NULL, product_name TEXT NOT NULL, received_qty INTEGER NOT NULL);
)sql";

class ShopDbTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, kShopTablesSql);
  }

  // Older data may hold ids whose rows are gone (written before foreign keys
  // were enforced); tests write such rows with the checks off.
  static void exec_unchecked(db::Connection& connection, const std::string& sql) {
    exec(connection, "PRAGMA foreign_keys = OFF");
    exec(connection, sql);
    exec(connection, "PRAGMA foreign_keys = ON");
  }

  static std::string scalar_text(db::Connection& connection, const std::string& sql) {
    auto value = db::query_row(connection, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto text = TRY(row.get_optional_text(0));
      return text.value_or("<null>");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  // Every schema object with its SQL, to compare a database before and after
  // a second run.
  static std::string schema_snapshot(db::Connection& connection) {
    return scalar_text(connection,
                       "SELECT group_concat(type||' '||name||' '||COALESCE(sql,''), char(10)) FROM "
                       "(SELECT * FROM sqlite_master ORDER BY type, name)");
  }

  static void set_setting(db::Connection& connection, const std::string& key, const std::string& value) {
    auto done = db::conn_execute(connection, "INSERT OR REPLACE INTO settings(key,value) VALUES (?1,?2)", {key, value});
    ASSERT_TRUE(done) << done.error().message;
  }
};

}  // namespace pos::test
