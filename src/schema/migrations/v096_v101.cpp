// v96 to v101: one-time remote owner approvals and their policies, and the
// follow-up routines of the education centre.
#include "schema/migrations/v077_v105.hpp"
#include "db/schema_steps.hpp"
#include "education/education_schema.hpp"

namespace pos::db {

namespace {

Result<void> migration_v96(Connection& c) {
  return run_required_batch(c, R"(
CREATE TABLE IF NOT EXISTS remote_approval_requests (
  id TEXT PRIMARY KEY,
  request_type TEXT NOT NULL CHECK (request_type IN ('large_discount','sale_refund')),
  requester_user_id INTEGER NOT NULL,
  requester_name TEXT NOT NULL,
  amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
  gross_cents INTEGER NOT NULL DEFAULT 0,
  context_id TEXT NOT NULL,
  summary TEXT NOT NULL DEFAULT '',
  payload_hash TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending','approved','rejected','expired','executing','consumed','cancelled')),
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  decided_at TEXT,
  decided_by_channel_id INTEGER,
  consumed_at TEXT,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_remote_approval_requester_status
  ON remote_approval_requests(requester_user_id, status, expires_at);
CREATE INDEX IF NOT EXISTS idx_remote_approval_pending ON remote_approval_requests(status, expires_at);)");
}

// The request table is rebuilt to widen its CHECK; the migration's savepoint
// keeps a failure in the middle from losing the v96 table.
Result<void> migration_v97(Connection& c) {
  return run_required_batch(c, R"(
ALTER TABLE remote_approval_requests RENAME TO remote_approval_requests_v96;
CREATE TABLE remote_approval_requests (
  id TEXT PRIMARY KEY,
  request_type TEXT NOT NULL CHECK (request_type IN ('large_discount','sale_refund','sale_void','cash_out','expense','stock_reduction','below_cost','credit_adjustment')),
  requester_user_id INTEGER NOT NULL,
  requester_name TEXT NOT NULL,
  amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
  gross_cents INTEGER NOT NULL DEFAULT 0,
  context_id TEXT NOT NULL,
  summary TEXT NOT NULL DEFAULT '',
  payload_hash TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending','approved','rejected','expired','executing','consumed','cancelled')),
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  decided_at TEXT,
  decided_by_channel_id INTEGER,
  consumed_at TEXT,
  updated_at TEXT NOT NULL
);
INSERT INTO remote_approval_requests
  SELECT id, request_type, requester_user_id, requester_name, amount_cents, gross_cents, context_id, summary,
         payload_hash, status, created_at, expires_at, decided_at, decided_by_channel_id, consumed_at, updated_at
  FROM remote_approval_requests_v96;
DROP TABLE remote_approval_requests_v96;
CREATE INDEX idx_remote_approval_requester_status ON remote_approval_requests(requester_user_id, status, expires_at);
CREATE INDEX idx_remote_approval_pending ON remote_approval_requests(status, expires_at);
CREATE TABLE remote_approval_policies (
  action TEXT PRIMARY KEY CHECK (action IN ('sale_void','cash_out','expense','stock_reduction','below_cost','credit_adjustment')),
  enabled INTEGER NOT NULL DEFAULT 0 CHECK (enabled IN (0,1)),
  min_amount_cents INTEGER NOT NULL DEFAULT 0 CHECK (min_amount_cents >= 0),
  min_percent REAL NOT NULL DEFAULT 0 CHECK (min_percent >= 0),
  min_quantity INTEGER NOT NULL DEFAULT 0 CHECK (min_quantity >= 0),
  min_value_cents INTEGER NOT NULL DEFAULT 0 CHECK (min_value_cents >= 0),
  expiry_minutes INTEGER NOT NULL DEFAULT 5 CHECK (expiry_minutes BETWEEN 1 AND 1440),
  updated_at TEXT NOT NULL
);
INSERT INTO remote_approval_policies (action, updated_at) VALUES
  ('sale_void', CURRENT_TIMESTAMP),
  ('cash_out', CURRENT_TIMESTAMP),
  ('expense', CURRENT_TIMESTAMP),
  ('stock_reduction', CURRENT_TIMESTAMP),
  ('below_cost', CURRENT_TIMESTAMP),
  ('credit_adjustment', CURRENT_TIMESTAMP);)");
}

}  // namespace

void append_migrations_v96_to_v101(std::vector<MigrationStep>& steps) {
  steps.push_back(Migration{96, "one-time remote owner approvals", migration_v96});
  steps.push_back(Migration{97, "configurable remote approval policies", migration_v97});
  steps.push_back(Migration{98, "education recurring billing, import batches, and period uniqueness",
                            education::migrate_education_billing_periods});
  steps.push_back(Migration{99, "education family payments guardian_id", education::migrate_education_guardian_payments});
  steps.push_back(
      Migration{100, "education student pipeline and group waitlists", education::migrate_education_pipeline});
  steps.push_back(Migration{101, "education session cancel reason and one-off edits",
                            education::migrate_education_session_edits});
}

}  // namespace pos::db
