// v33 to v38: name snapshots on time records, the unattributed mark of sales
// without cashier, per-user permission overrides, the rebuild that ties time
// records to existing users, schedule tables and the triggers that keep the
// unattributed mark in step with the cashier.
#include "schema/migrations/v026_v049.hpp"
#include "db/schema_steps.hpp"

namespace pos::db {
namespace {

constexpr std::string_view kTimeShiftsNew = R"(CREATE TABLE time_shifts__new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE RESTRICT,
    user_name TEXT NOT NULL,
    user_name_at_creation TEXT NOT NULL DEFAULT '',
    clock_in TEXT NOT NULL,
    clock_out TEXT DEFAULT '',
    breaks_json TEXT DEFAULT '[]',
    total_hours REAL NOT NULL DEFAULT 0,
    break_hours REAL NOT NULL DEFAULT 0,
    work_hours REAL NOT NULL DEFAULT 0,
    overtime_hours REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'active',
    notes TEXT DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))";

// Ids and values are kept. A NULL that an older shape of the table let in
// where the new one refuses it takes the column's default, so one old row
// cannot stop every start.
constexpr std::string_view kCopyTimeShifts = R"(INSERT INTO time_shifts__new
    (id, user_id, user_name, user_name_at_creation, clock_in, clock_out, breaks_json, total_hours, break_hours,
     work_hours, overtime_hours, status, notes, created_at)
    SELECT id, user_id, COALESCE(user_name, ''), COALESCE(NULLIF(user_name_at_creation, ''), user_name, ''),
           COALESCE(clock_in, ''), clock_out, breaks_json, COALESCE(total_hours, 0), COALESCE(break_hours, 0),
           COALESCE(work_hours, 0), COALESCE(overtime_hours, 0), COALESCE(status, 'active'), notes, created_at
    FROM time_shifts
    WHERE user_id IS NOT NULL AND user_id IN (SELECT id FROM users))";

constexpr std::string_view kTimeEntriesNew = R"(CREATE TABLE time_entries__new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE RESTRICT,
    user_name TEXT NOT NULL,
    user_name_at_creation TEXT NOT NULL DEFAULT '',
    entry_type TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    notes TEXT DEFAULT '',
    location TEXT DEFAULT 'POS Terminal',
    auto_clocked INTEGER NOT NULL DEFAULT 0,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))";

constexpr std::string_view kCopyTimeEntries = R"(INSERT INTO time_entries__new
    (id, user_id, user_name, user_name_at_creation, entry_type, timestamp, notes, location, auto_clocked, created_at)
    SELECT id, user_id, COALESCE(user_name, ''), COALESCE(NULLIF(user_name_at_creation, ''), user_name, ''),
           COALESCE(entry_type, ''), COALESCE(timestamp, ''), notes, location, COALESCE(auto_clocked, 0), created_at
    FROM time_entries
    WHERE user_id IS NOT NULL AND user_id IN (SELECT id FROM users))";

constexpr std::string_view kScheduleShifts = R"(CREATE TABLE IF NOT EXISTS schedule_shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
    user_name_at_creation TEXT NOT NULL DEFAULT '',
    date TEXT NOT NULL,
    start_time TEXT NOT NULL,
    end_time TEXT NOT NULL,
    role TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'scheduled',
    archived INTEGER NOT NULL DEFAULT 0,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))";

constexpr std::string_view kScheduleTemplates = R"(CREATE TABLE IF NOT EXISTS schedule_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    shifts_json TEXT NOT NULL DEFAULT '[]',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))";

constexpr std::string_view kUnattributedOnInsert = R"(CREATE TRIGGER sales_set_unattributed_on_insert
AFTER INSERT ON sales FOR EACH ROW
WHEN (NEW.cashier_id IS NULL AND NEW.is_unattributed != 1) OR (NEW.cashier_id IS NOT NULL AND NEW.is_unattributed != 0)
BEGIN
    UPDATE sales SET is_unattributed = CASE WHEN cashier_id IS NULL THEN 1 ELSE 0 END WHERE id = NEW.id;
END)";

constexpr std::string_view kUnattributedOnUpdate = R"(CREATE TRIGGER sales_set_unattributed_on_update
AFTER UPDATE OF cashier_id ON sales FOR EACH ROW
WHEN (NEW.cashier_id IS NULL AND NEW.is_unattributed != 1) OR (NEW.cashier_id IS NOT NULL AND NEW.is_unattributed != 0)
BEGIN
    UPDATE sales SET is_unattributed = CASE WHEN cashier_id IS NULL THEN 1 ELSE 0 END WHERE id = NEW.id;
END)";

}  // namespace

Result<void> migration_v33(Connection& c) {
  TRY(run_tolerant(c, "ALTER TABLE time_shifts ADD COLUMN user_name_at_creation TEXT NOT NULL DEFAULT ''"));
  TRY(run_tolerant(c, "ALTER TABLE time_entries ADD COLUMN user_name_at_creation TEXT NOT NULL DEFAULT ''"));
  TRY(run_required(c, "UPDATE time_shifts SET user_name_at_creation = user_name WHERE user_name_at_creation = ''"));
  TRY(run_required(c, "UPDATE time_entries SET user_name_at_creation = user_name WHERE user_name_at_creation = ''"));
  return {};
}

Result<void> migration_v34(Connection& c) {
  TRY(run_tolerant(c, "ALTER TABLE sales ADD COLUMN is_unattributed INTEGER NOT NULL DEFAULT 0"));
  TRY(run_required(c, "UPDATE sales SET cashier_id = NULL, is_unattributed = 1 WHERE cashier_id = 0"));
  TRY(run_required(c, "UPDATE sales SET is_unattributed = 1 WHERE cashier_id IS NULL AND is_unattributed = 0"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_sales_is_unattributed ON sales(is_unattributed)"));
  return {};
}

Result<void> migration_v35(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS user_permission_overrides (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    permission TEXT NOT NULL,
    effective INTEGER NOT NULL,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (user_id, permission)
))"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_user_permission_overrides_user ON user_permission_overrides(user_id)"));
  return {};
}

// The rebuild keeps every row: those whose user exists move to the new
// table, the others to the orphan copy. The copy is as required as the DROP
// that follows it, so a row is never dropped without being kept.
Result<void> migration_v36(Connection& c) {
  TRY(run_required(c, "PRAGMA foreign_keys = OFF"));

  TRY(run_required(c, kTimeShiftsNew));
  TRY(run_required(c, "CREATE TABLE IF NOT EXISTS time_shifts__orphans AS SELECT * FROM time_shifts WHERE 0"));
  TRY(run_required(c,
                   "INSERT INTO time_shifts__orphans SELECT * FROM time_shifts "
                   "WHERE user_id IS NULL OR user_id NOT IN (SELECT id FROM users)"));
  TRY(run_required(c, kCopyTimeShifts));
  TRY(run_required(c, "DROP TABLE time_shifts"));
  TRY(run_required(c, "ALTER TABLE time_shifts__new RENAME TO time_shifts"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_time_shifts_user_id ON time_shifts(user_id)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_time_shifts_status ON time_shifts(status)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_time_shifts_clock_in ON time_shifts(clock_in DESC)"));

  TRY(run_required(c, kTimeEntriesNew));
  TRY(run_required(c, "CREATE TABLE IF NOT EXISTS time_entries__orphans AS SELECT * FROM time_entries WHERE 0"));
  TRY(run_required(c,
                   "INSERT INTO time_entries__orphans SELECT * FROM time_entries "
                   "WHERE user_id IS NULL OR user_id NOT IN (SELECT id FROM users)"));
  TRY(run_required(c, kCopyTimeEntries));
  TRY(run_required(c, "DROP TABLE time_entries"));
  TRY(run_required(c, "ALTER TABLE time_entries__new RENAME TO time_entries"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_time_entries_user_id ON time_entries(user_id)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_time_entries_timestamp ON time_entries(timestamp DESC)"));
  // The paged clock-event query's index (v5) went with the old table.
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_time_entries_user_timestamp ON time_entries(user_id, timestamp DESC)"));

  TRY(run_required(c, "PRAGMA foreign_keys = ON"));
  return {};
}

Result<void> migration_v37(Connection& c) {
  TRY(run_required(c, kScheduleShifts));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_schedule_shifts_user_date ON schedule_shifts(user_id, date)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_schedule_shifts_date ON schedule_shifts(date)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_schedule_shifts_archived ON schedule_shifts(archived)"));
  TRY(run_tolerant(c,
                   "CREATE UNIQUE INDEX IF NOT EXISTS idx_schedule_shifts_no_overlap "
                   "ON schedule_shifts(user_id, date, start_time, end_time) "
                   "WHERE archived = 0 AND user_id IS NOT NULL"));
  TRY(run_required(c, kScheduleTemplates));
  return {};
}

Result<void> migration_v38(Connection& c) {
  TRY(run_tolerant(c, "DROP TRIGGER IF EXISTS sales_set_unattributed_on_insert"));
  TRY(run_required(c, kUnattributedOnInsert));
  TRY(run_tolerant(c, "DROP TRIGGER IF EXISTS sales_set_unattributed_on_update"));
  TRY(run_required(c, kUnattributedOnUpdate));
  return {};
}

}  // namespace pos::db
