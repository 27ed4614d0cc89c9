// A database as release v25 left it, reduced to the tables and columns that
// migrations v26 to v49 read or change, and a runner over just those
// migrations in their run order (v32 first).
#pragma once

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "db/migration_runner.hpp"
#include "schema/migrations/migration_list.hpp"
#include "db/settings.hpp"
#include "db/db_test_support.hpp"

namespace pos::test {

// Older releases created several of these tables with fewer constraints than
// today's base schema (stock_takes in particular), so rows with NULLs exist.
inline constexpr const char* kV25TablesSql = R"sql(
  CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, role TEXT NOT NULL DEFAULT 'cashier');
  CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT NOT NULL, name TEXT NOT NULL);
  CREATE TABLE gift_cards (id INTEGER PRIMARY KEY AUTOINCREMENT);
  CREATE TABLE product_batches (id INTEGER PRIMARY KEY AUTOINCREMENT);
  CREATE TABLE floors (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
  CREATE TABLE floor_tables (
    id INTEGER PRIMARY KEY AUTOINCREMENT, number INTEGER NOT NULL, floor_id INTEGER NOT NULL REFERENCES floors(id));
  CREATE TABLE reservations (id INTEGER PRIMARY KEY AUTOINCREMENT, table_id INTEGER REFERENCES floor_tables(id));
  CREATE TABLE sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    total_amount REAL NOT NULL DEFAULT 0, total_amount_cents INTEGER NOT NULL DEFAULT 0,
    payment_status TEXT DEFAULT 'paid', discount_amount_cents INTEGER NOT NULL DEFAULT 0,
    tax_amount_cents INTEGER NOT NULL DEFAULT 0, subtotal_cents INTEGER, tip_amount_cents INTEGER DEFAULT 0,
    table_number TEXT, order_type TEXT, kitchen_status TEXT DEFAULT 'completed',
    started_at TIMESTAMP, ready_at TIMESTAMP, served_at TIMESTAMP, cashier_id INTEGER);
  CREATE TABLE sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL REFERENCES sales(id), product_id INTEGER NOT NULL,
    barcode TEXT NOT NULL, product_name TEXT NOT NULL, quantity INTEGER NOT NULL, unit_price REAL NOT NULL,
    unit_price_cents INTEGER NOT NULL DEFAULT 0, subtotal REAL NOT NULL, subtotal_cents INTEGER NOT NULL DEFAULT 0,
    item_status TEXT DEFAULT 'pending', imei TEXT);
  CREATE TABLE time_shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, user_name TEXT NOT NULL, clock_in TEXT NOT NULL,
    clock_out TEXT DEFAULT '', breaks_json TEXT DEFAULT '[]', total_hours REAL NOT NULL DEFAULT 0,
    break_hours REAL NOT NULL DEFAULT 0, work_hours REAL NOT NULL DEFAULT 0, overtime_hours REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'active', notes TEXT DEFAULT '', created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
  CREATE TABLE time_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, user_name TEXT NOT NULL, entry_type TEXT NOT NULL,
    timestamp TEXT NOT NULL, notes TEXT DEFAULT '', location TEXT DEFAULT 'POS Terminal',
    auto_clocked INTEGER NOT NULL DEFAULT 0, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
  CREATE TABLE stock_takes (
    id INTEGER PRIMARY KEY AUTOINCREMENT, session_id TEXT, name TEXT, status TEXT, started_at TEXT,
    completed_at TEXT, started_by TEXT, total_products INTEGER, counted_products INTEGER, discrepancies INTEGER,
    notes TEXT, items_json TEXT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
  CREATE TABLE stock_take_sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT, session_number TEXT NOT NULL UNIQUE, status TEXT NOT NULL DEFAULT 'open',
    started_by TEXT, started_at TEXT NOT NULL, committed_at TEXT, cancelled_at TEXT, notes TEXT);
  CREATE TABLE stock_take_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT, session_id INTEGER NOT NULL REFERENCES stock_take_sessions(id),
    product_id INTEGER, product_barcode TEXT NOT NULL, product_name TEXT NOT NULL,
    expected_qty INTEGER NOT NULL DEFAULT 0, counted_qty INTEGER NOT NULL DEFAULT 0,
    variance INTEGER NOT NULL DEFAULT 0, approved INTEGER NOT NULL DEFAULT 0);
  INSERT INTO settings (key, value) VALUES ('db_schema_version', '25');
)sql";

class V25Database : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, kSettingsTableSql);
    ASSERT_TRUE(db::create_migration_journal(*g));
    exec(*g, kV25TablesSql);
  }

  // v32 runs ahead of v26 in the program's order; the parcel tables between
  // v31 and v33 are not ours and not needed here.
  static db::MigrationPlan plan() {
    db::MigrationPlan p;
    db::append_migration_v32(p.steps);
    db::append_migrations_v26_to_v31(p.steps);
    db::append_migrations_v33_to_v49(p.steps);
    return p;
  }

  static Result<void> migrate(db::Connection& c, std::optional<std::int64_t> stop_at = std::nullopt) {
    return db::run_migrations(c, plan(), {.stop_at = stop_at});
  }

  static std::string setting(db::Connection& c, const std::string& key) {
    return db::read_setting_on(c, key).value().value_or("<none>");
  }

  static std::string text(db::Connection& c, const std::string& sql) {
    auto value = db::query_row(c, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto v = row.get_optional_text(0);
      if (!v) return std::unexpected(v.error());
      return v->value_or("<null>");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  // Every row as one text of its columns joined by "|", NULL as "<null>".
  static std::vector<std::string> rows(db::Connection& c, const std::string& sql) {
    auto read = db::query_rows(c, sql, {}, [](const db::Row& row) -> Result<std::string> {
      std::string line;
      for (int i = 0; i < row.column_count(); ++i) {
        if (i > 0) line += "|";
        auto value = row.get_value(i);
        if (!value) return std::unexpected(value.error());
        line += std::visit(
            [](const auto& v) -> std::string {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, db::SqlNull>) return "<null>";
              else if constexpr (std::is_same_v<T, std::string>) return v;
              else if constexpr (std::is_same_v<T, db::Bytes>) return "<blob>";
              else return fmt::format("{}", v);
            },
            *value);
      }
      return line;
    });
    EXPECT_TRUE(read) << sql << ": " << read.error().message;
    return read.value_or(std::vector<std::string>{});
  }

  static bool has_line(const LogCapture& log, const std::string& line) {
    for (const auto& l : log.lines())
      if (l == line) return true;
    return false;
  }
};

}  // namespace pos::test
