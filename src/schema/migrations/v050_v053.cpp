// v50-v53: rental settlement and security hold columns, the stock-take
// workflow fields, and the history of product cost prices.
#include "base/log.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_steps.hpp"

namespace pos::db::migrations {

namespace {

Result<void> run_all_tolerant(Connection& c, std::initializer_list<const char*> statements) {
  for (const char* sql : statements) TRY(run_tolerant(c, sql));
  return {};
}

}  // namespace

Result<void> migration_v50(Connection& c) {
  TRY(run_all_tolerant(c, {
      "ALTER TABLE rental_contracts ADD COLUMN damage_deduction_cents INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE rental_contracts ADD COLUMN refund_cents INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE rental_contracts ADD COLUMN balance_due_cents INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE rental_contracts ADD COLUMN amount_collected_cents INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE rental_contracts ADD COLUMN payment_method TEXT",
      "ALTER TABLE rental_contracts ADD COLUMN checkout_sale_id INTEGER",
  }));
  log::target("app_lib::database")->info("Added rental financial settlement columns");
  return {};
}

Result<void> migration_v51(Connection& c) {
  TRY(run_all_tolerant(c, {
      "ALTER TABLE rental_contracts ADD COLUMN deposit_hold_type TEXT NOT NULL DEFAULT 'cash'",
      "ALTER TABLE rental_contracts ADD COLUMN deposit_hold_notes TEXT",
  }));
  log::target("app_lib::database")->info("Added rental security hold type columns");
  return {};
}

Result<void> migration_v52(Connection& c) {
  TRY(run_all_tolerant(c, {
      "ALTER TABLE stock_take_sessions ADD COLUMN name TEXT",
      "ALTER TABLE stock_take_sessions ADD COLUMN location TEXT",
      "ALTER TABLE stock_take_sessions ADD COLUMN assignees_json TEXT NOT NULL DEFAULT '[]'",
      "ALTER TABLE stock_take_sessions ADD COLUMN priority TEXT NOT NULL DEFAULT 'normal'",
      "ALTER TABLE stock_take_sessions ADD COLUMN scope_json TEXT NOT NULL DEFAULT '{}'",
      "ALTER TABLE stock_take_sessions ADD COLUMN strategy TEXT NOT NULL DEFAULT 'blind'",
      "ALTER TABLE stock_take_sessions ADD COLUMN approval_required INTEGER NOT NULL DEFAULT 1",
      "ALTER TABLE stock_take_sessions ADD COLUMN paused_at TEXT",
      "ALTER TABLE stock_take_sessions ADD COLUMN review_started_at TEXT",
      "ALTER TABLE stock_take_sessions ADD COLUMN last_activity_at TEXT",
      "ALTER TABLE stock_take_lines ADD COLUMN counted INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE stock_take_lines ADD COLUMN counted_by TEXT",
      "ALTER TABLE stock_take_lines ADD COLUMN counted_at TEXT",
      "ALTER TABLE stock_take_lines ADD COLUMN notes TEXT",
      "ALTER TABLE stock_take_lines ADD COLUMN reviewed_by TEXT",
      "ALTER TABLE stock_take_lines ADD COLUMN reviewed_at TEXT",
  }));
  // A line counts as counted when a scan session saw it, it was approved, or
  // it holds a count; its own time wins over the session's start.
  TRY(run_required(c, R"sql(
    UPDATE stock_take_lines
       SET counted = 1,
           counted_at = COALESCE(counted_at,
             (SELECT s.started_at FROM stock_take_sessions s WHERE s.id = stock_take_lines.session_id))
     WHERE (SELECT s.mode FROM stock_take_sessions s WHERE s.id = stock_take_lines.session_id) = 'scan'
        OR approved = 1
        OR COALESCE(counted_qty, 0) <> 0)sql"));
  TRY(run_required(c, R"sql(
    UPDATE stock_take_sessions SET name = 'Stock take ' || session_number
     WHERE name IS NULL OR TRIM(name, ' ') = '')sql"));
  TRY(run_required(c, "UPDATE stock_take_sessions SET last_activity_at = started_at WHERE last_activity_at IS NULL"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_stock_take_lines_session_counted "
                      "ON stock_take_lines(session_id, counted)"));
  log::target("app_lib::database")->info("Added operational stock-take workflow fields");
  return {};
}

Result<void> migration_v53(Connection& c) {
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS cost_price_history (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      product_barcode TEXT NOT NULL,
      old_cost REAL,
      new_cost REAL NOT NULL,
      changed_at TEXT NOT NULL DEFAULT (datetime('now')),
      source TEXT NOT NULL DEFAULT 'manual'
    ))sql"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_cost_price_history_barcode ON cost_price_history(product_barcode)"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_cost_price_history_changed_at ON cost_price_history(changed_at)"));
  log::target("app_lib::database")->info("Created cost_price_history table");
  return {};
}

}  // namespace pos::db::migrations
