// v39 to v48: storage of the employee-performance features (schedule
// exceptions, targets, signals, owner alerts and their delivery, break
// reviews, mobile summaries, employee notifications), the one-active-shift
// rule and the removal of a plaintext recovery key.
#include "schema/migrations/v026_v049.hpp"
#include "db/schema_steps.hpp"

namespace pos::db {

Result<void> migration_v39(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS shift_exceptions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    schedule_shift_id INTEGER REFERENCES schedule_shifts(id) ON DELETE SET NULL,
    time_shift_id INTEGER REFERENCES time_shifts(id) ON DELETE SET NULL,
    kind TEXT NOT NULL,
    magnitude_minutes INTEGER NOT NULL DEFAULT 0,
    recorded_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    dismissed_at TIMESTAMP
))"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_shift_exceptions_user ON shift_exceptions(user_id)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_shift_exceptions_recorded ON shift_exceptions(recorded_at DESC)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_shift_exceptions_kind ON shift_exceptions(kind)"));
  TRY(run_tolerant(c,
                   "CREATE UNIQUE INDEX IF NOT EXISTS uq_shift_exceptions_schedule_kind "
                   "ON shift_exceptions(user_id, schedule_shift_id, kind) WHERE schedule_shift_id IS NOT NULL"));
  TRY(run_tolerant(c,
                   "CREATE UNIQUE INDEX IF NOT EXISTS uq_shift_exceptions_time_kind "
                   "ON shift_exceptions(user_id, time_shift_id, kind) "
                   "WHERE schedule_shift_id IS NULL AND time_shift_id IS NOT NULL"));
  return {};
}

Result<void> migration_v40(Connection& c) {
  return run_required(c, R"(CREATE TABLE IF NOT EXISTS user_targets (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    granularity TEXT NOT NULL,
    amount REAL NOT NULL,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (user_id, granularity)
))");
}

Result<void> migration_v41(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS behavior_signals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    signal_type TEXT NOT NULL,
    polarity INTEGER NOT NULL,
    weight INTEGER NOT NULL DEFAULT 1,
    period_start TEXT NOT NULL,
    period_end TEXT NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 1,
    details_json TEXT NOT NULL DEFAULT '{}',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (user_id, signal_type, period_start)
))"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_behavior_signals_user ON behavior_signals(user_id)"));
  TRY(run_tolerant(
      c, "CREATE INDEX IF NOT EXISTS idx_behavior_signals_type_enabled ON behavior_signals(signal_type, enabled)"));
  return {};
}

Result<void> migration_v42(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS owner_alerts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    signal_type TEXT NOT NULL,
    severity TEXT NOT NULL,
    deep_link_section TEXT NOT NULL DEFAULT 'signals',
    details_json TEXT NOT NULL DEFAULT '{}',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    read_at TIMESTAMP,
    dismissed_at TIMESTAMP,
    delivery_attempts INTEGER NOT NULL DEFAULT 0,
    delivery_failed INTEGER NOT NULL DEFAULT 0
))"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_owner_alerts_user ON owner_alerts(user_id)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_owner_alerts_unread ON owner_alerts(read_at, dismissed_at)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_owner_alerts_created ON owner_alerts(created_at DESC)"));
  return {};
}

Result<void> migration_v43(Connection& c) {
  return run_required(c, R"(CREATE TABLE IF NOT EXISTS signal_delivery_prefs (
    signal_type TEXT PRIMARY KEY,
    in_app INTEGER NOT NULL DEFAULT 1,
    mobile INTEGER NOT NULL DEFAULT 0,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))");
}

Result<void> migration_v44(Connection& c) {
  // Only the newest active shift of a user stays open; the others are closed
  // at their own clock-out, or at their clock-in when they have none. Their
  // hours are left as recorded.
  TRY(run_tolerant(c, R"(UPDATE time_shifts
    SET status = 'completed', clock_out = COALESCE(NULLIF(clock_out, ''), clock_in)
    WHERE status = 'active'
      AND id <> (SELECT MAX(t.id) FROM time_shifts t WHERE t.user_id = time_shifts.user_id AND t.status = 'active'))"));
  TRY(run_required(c,
                   "CREATE UNIQUE INDEX IF NOT EXISTS idx_time_shifts_one_active_per_user "
                   "ON time_shifts(user_id) WHERE status = 'active'"));
  return {};
}

Result<void> migration_v45(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS pending_break_proposals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    shift_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    breaks_json TEXT NOT NULL,
    proposed_at TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP),
    proposer_user TEXT NOT NULL DEFAULT '',
    reason TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'pending',
    resolved_at TEXT,
    resolver_user TEXT
))"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_pending_break_proposals_user ON pending_break_proposals(user_id, status)"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_pending_break_proposals_shift ON pending_break_proposals(shift_id)"));
  return {};
}

Result<void> migration_v46(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS mobile_outbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payload_id TEXT NOT NULL UNIQUE,
    payload_json TEXT NOT NULL,
    channel TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    delivery_attempts INTEGER NOT NULL DEFAULT 0,
    last_attempt_at TEXT,
    created_at TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP),
    delivered_at TEXT,
    failed_at TEXT,
    last_error TEXT,
    fetched_at TEXT
))"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_mobile_outbox_status ON mobile_outbox(status, created_at)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_mobile_outbox_channel ON mobile_outbox(channel, status)"));
  return {};
}

Result<void> migration_v47(Connection& c) {
  // The hashed `recovery_key` stays; only the plaintext copy goes.
  return run_tolerant(c, "DELETE FROM settings WHERE key = 'recovery_key_plaintext'");
}

Result<void> migration_v48(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS employee_notifications (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    severity TEXT NOT NULL DEFAULT 'medium',
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    signal_type TEXT,
    exception_id INTEGER,
    action_link TEXT,
    details_json TEXT NOT NULL DEFAULT '{}',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    read_at TIMESTAMP,
    dismissed_at TIMESTAMP
))"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_employee_notifications_user "
                   "ON employee_notifications(user_id, dismissed_at, read_at)"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_employee_notifications_created "
                   "ON employee_notifications(created_at DESC)"));
  TRY(run_tolerant(c,
                   "CREATE UNIQUE INDEX IF NOT EXISTS idx_employee_notifications_signal_dedup "
                   "ON employee_notifications(user_id, signal_type, json_extract(details_json, '$.period_start')) "
                   "WHERE signal_type IS NOT NULL"));
  TRY(run_tolerant(c,
                   "CREATE UNIQUE INDEX IF NOT EXISTS idx_employee_notifications_exception_dedup "
                   "ON employee_notifications(user_id, exception_id) WHERE exception_id IS NOT NULL"));
  return {};
}

}  // namespace pos::db
