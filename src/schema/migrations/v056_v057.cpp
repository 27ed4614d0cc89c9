// v56: inventory adjustments and one-shot stock takes name their user by id.
// v57: staff requests and the notes managers keep on employees.
#include "base/log.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_steps.hpp"

namespace pos::db::migrations {

Result<void> migration_v56(Connection& c) {
  // A stored name fills the id only when exactly one user bears it, compared
  // byte for byte: a guess between two people would misattribute a movement.
  for (const char* sql : {
           "ALTER TABLE inventory_adjustments ADD COLUMN adjusted_by_user_id INTEGER "
           "REFERENCES users(id) ON DELETE SET NULL",
           "ALTER TABLE stock_takes ADD COLUMN started_by_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL",
           R"sql(
    UPDATE inventory_adjustments
       SET adjusted_by_user_id = (SELECT u.id FROM users u WHERE u.name = inventory_adjustments.adjusted_by)
     WHERE adjusted_by_user_id IS NULL AND adjusted_by IS NOT NULL AND adjusted_by <> ''
       AND (SELECT COUNT(*) FROM users u WHERE u.name = inventory_adjustments.adjusted_by) = 1)sql",
           R"sql(
    UPDATE stock_takes
       SET started_by_user_id = (SELECT u.id FROM users u WHERE u.name = stock_takes.started_by)
     WHERE started_by_user_id IS NULL AND started_by IS NOT NULL AND started_by <> ''
       AND (SELECT COUNT(*) FROM users u WHERE u.name = stock_takes.started_by) = 1)sql",
           "CREATE INDEX IF NOT EXISTS idx_inventory_adjustments_user ON inventory_adjustments(adjusted_by_user_id)",
           "CREATE INDEX IF NOT EXISTS idx_stock_takes_user ON stock_takes(started_by_user_id)",
       }) {
    TRY(run_tolerant(c, sql));
  }
  log::target("app_lib::database")->info("v56: stock movements now carry a user id");
  return {};
}

Result<void> migration_v57(Connection& c) {
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS staff_requests (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      kind TEXT NOT NULL,
      requester_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      start_at TEXT NOT NULL,
      end_at TEXT NOT NULL,
      schedule_shift_id INTEGER REFERENCES schedule_shifts(id) ON DELETE SET NULL,
      target_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
      reason_code TEXT NOT NULL DEFAULT '',
      reason_note TEXT NOT NULL DEFAULT '',
      status TEXT NOT NULL DEFAULT 'pending',
      decided_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
      decided_at TEXT,
      decision_note TEXT NOT NULL DEFAULT '',
      created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
    ))sql"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_staff_requests_requester ON staff_requests(requester_id)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_staff_requests_status ON staff_requests(status)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_staff_requests_window ON staff_requests(start_at, end_at)"));
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS employee_notes (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      author_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
      kind TEXT NOT NULL DEFAULT 'coaching',
      body TEXT NOT NULL,
      shared_with_employee INTEGER NOT NULL DEFAULT 1,
      created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
    ))sql"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_employee_notes_user ON employee_notes(user_id, created_at DESC)"));
  log::target("app_lib::database")->info("v57: staff requests + coaching notes");
  return {};
}

}  // namespace pos::db::migrations
