#include "history/rewind_tables.hpp"

#include <string>

namespace pos::history {

namespace {

constexpr std::string_view kEventLogTables = R"sql(
CREATE TABLE IF NOT EXISTS rewind_business_events (
  event_id TEXT PRIMARY KEY,
  event_type TEXT NOT NULL,
  source_table TEXT NOT NULL,
  source_id TEXT NOT NULL,
  occurred_at TEXT NOT NULL,
  actor_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  actor_name TEXT NOT NULL,
  eligibility TEXT NOT NULL CHECK(eligibility IN ('inspect_only','preview','repairable')),
  schema_version INTEGER NOT NULL DEFAULT 1,
  summary TEXT NOT NULL,
  payload_json TEXT NOT NULL,
  state_hash TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  UNIQUE(source_table, source_id, event_type)
);
CREATE INDEX IF NOT EXISTS idx_rewind_events_time ON rewind_business_events(occurred_at DESC, event_id DESC);
CREATE INDEX IF NOT EXISTS idx_rewind_events_source ON rewind_business_events(source_table, source_id);
CREATE TABLE IF NOT EXISTS rewind_event_entities (
  event_id TEXT NOT NULL REFERENCES rewind_business_events(event_id),
  role TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  quantity INTEGER,
  amount_cents INTEGER,
  metadata_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY(event_id, role, entity_type, entity_id)
);
CREATE INDEX IF NOT EXISTS idx_rewind_entities_lookup ON rewind_event_entities(entity_type, entity_id, event_id);
CREATE TABLE IF NOT EXISTS rewind_event_links (
  from_event_id TEXT NOT NULL REFERENCES rewind_business_events(event_id),
  to_event_id TEXT NOT NULL REFERENCES rewind_business_events(event_id),
  relationship TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  confidence TEXT NOT NULL CHECK(confidence IN ('exact','inferred')),
  evidence_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY(from_event_id, to_event_id, relationship, entity_type, entity_id)
);
CREATE INDEX IF NOT EXISTS idx_rewind_links_to ON rewind_event_links(to_event_id);
CREATE TABLE IF NOT EXISTS rewind_repair_previews (
  preview_id TEXT PRIMARY KEY,
  root_event_id TEXT NOT NULL REFERENCES rewind_business_events(event_id),
  requested_change_json TEXT NOT NULL,
  story_json TEXT NOT NULL,
  effects_json TEXT NOT NULL,
  invariants_json TEXT NOT NULL,
  state_hash TEXT NOT NULL,
  can_apply INTEGER NOT NULL CHECK(can_apply IN (0,1)),
  blockers_json TEXT NOT NULL,
  created_by_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_by_name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_rewind_previews_root ON rewind_repair_previews(root_event_id, created_at DESC);
CREATE TABLE IF NOT EXISTS rewind_repair_executions (
  execution_id TEXT PRIMARY KEY,
  preview_id TEXT NOT NULL REFERENCES rewind_repair_previews(preview_id),
  idempotency_key TEXT NOT NULL UNIQUE,
  outcome TEXT NOT NULL CHECK(outcome IN ('applied','rejected','failed')),
  actor_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  actor_name TEXT NOT NULL,
  result_json TEXT NOT NULL,
  applied_at TEXT NOT NULL,
  UNIQUE(preview_id, outcome) ON CONFLICT ABORT
);
CREATE TABLE IF NOT EXISTS rewind_compensations (
  compensation_id TEXT PRIMARY KEY,
  execution_id TEXT NOT NULL REFERENCES rewind_repair_executions(execution_id),
  sequence_no INTEGER NOT NULL,
  domain TEXT NOT NULL,
  action_type TEXT NOT NULL,
  target_type TEXT NOT NULL,
  target_id TEXT NOT NULL,
  quantity_delta INTEGER,
  amount_delta_cents INTEGER,
  payload_json TEXT NOT NULL,
  external_followup INTEGER NOT NULL DEFAULT 0 CHECK(external_followup IN (0,1)),
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  UNIQUE(execution_id, sequence_no)
);
CREATE TABLE IF NOT EXISTS rewind_invariant_results (
  result_id TEXT PRIMARY KEY,
  preview_id TEXT REFERENCES rewind_repair_previews(preview_id),
  execution_id TEXT REFERENCES rewind_repair_executions(execution_id),
  phase TEXT NOT NULL CHECK(phase IN ('preview','pre_apply','post_apply')),
  check_code TEXT NOT NULL,
  passed INTEGER NOT NULL CHECK(passed IN (0,1)),
  details_json TEXT NOT NULL,
  checked_at TEXT NOT NULL,
  CHECK((preview_id IS NOT NULL) OR (execution_id IS NOT NULL))
);
)sql";

constexpr std::string_view kLoyaltyTransactions = R"sql(
CREATE TABLE IF NOT EXISTS loyalty_transactions (
  id TEXT PRIMARY KEY,
  customer_row_id INTEGER NOT NULL REFERENCES customers(id),
  customer_id TEXT NOT NULL,
  customer_name TEXT NOT NULL,
  transaction_type TEXT NOT NULL CHECK(transaction_type IN ('earn','redeem','bonus','expire','rewind_compensation')),
  points INTEGER NOT NULL CHECK(points <> 0),
  balance_after INTEGER NOT NULL CHECK(balance_after >= 0),
  reference TEXT NOT NULL,
  sale_id INTEGER REFERENCES sales(id),
  reward_id TEXT,
  source_event_id TEXT,
  created_at TEXT NOT NULL,
  created_by_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_by_name TEXT NOT NULL,
  UNIQUE(sale_id, transaction_type)
);
)sql";

constexpr std::string_view kLoyaltyTransactionIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_loyalty_transactions_customer ON loyalty_transactions(customer_id, created_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS idx_loyalty_transactions_time ON loyalty_transactions(created_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS idx_loyalty_transactions_event ON loyalty_transactions(source_event_id);
)sql";

constexpr std::string_view kLoyaltyTablesAfterLedger = R"sql(
CREATE TABLE IF NOT EXISTS customer_sale_effects (
  sale_id INTEGER PRIMARY KEY REFERENCES sales(id),
  customer_row_id INTEGER NOT NULL REFERENCES customers(id),
  customer_id TEXT NOT NULL,
  sale_total_cents INTEGER NOT NULL CHECK(sale_total_cents >= 0),
  loyalty_points_awarded INTEGER NOT NULL CHECK(loyalty_points_awarded >= 0),
  applied_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_customer_sale_effects_customer ON customer_sale_effects(customer_id, applied_at DESC);
CREATE TABLE IF NOT EXISTS loyalty_operations (
  idempotency_key TEXT PRIMARY KEY,
  operation_kind TEXT NOT NULL,
  request_hash TEXT NOT NULL,
  result_json TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS loyalty_rewards (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  points_cost INTEGER NOT NULL CHECK(points_cost > 0),
  reward_type TEXT NOT NULL CHECK(reward_type IN ('discount_percent','discount_fixed','free_product','custom')),
  reward_value_micros INTEGER NOT NULL CHECK(reward_value_micros > 0),
  product_barcode TEXT REFERENCES products(barcode) ON UPDATE CASCADE,
  applicable_categories_json TEXT NOT NULL DEFAULT '[]',
  active INTEGER NOT NULL DEFAULT 1 CHECK(active IN (0,1)),
  max_redemptions INTEGER NOT NULL DEFAULT 0 CHECK(max_redemptions >= 0),
  times_redeemed INTEGER NOT NULL DEFAULT 0 CHECK(times_redeemed >= 0),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1 CHECK(version > 0),
  deleted_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_loyalty_rewards_active ON loyalty_rewards(active, deleted_at, created_at DESC);
)sql";

constexpr std::string_view kLoyaltyQuarantine = R"sql(
CREATE TABLE IF NOT EXISTS loyalty_migration_quarantine (
  id TEXT PRIMARY KEY,
  source_key TEXT NOT NULL,
  source_index INTEGER,
  raw_json TEXT NOT NULL,
  error_code TEXT NOT NULL,
  error_message TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)sql";

constexpr std::string_view kLoyaltyState = R"sql(
CREATE TABLE IF NOT EXISTS loyalty_migration_state (
  migration_id TEXT PRIMARY KEY,
  status TEXT NOT NULL CHECK(status IN ('pending','completed','completed_with_quarantine','failed')),
  imported_count INTEGER NOT NULL DEFAULT 0,
  quarantined_count INTEGER NOT NULL DEFAULT 0,
  source_hash TEXT,
  last_error TEXT,
  updated_at TEXT NOT NULL
);
)sql";

std::string build_creation_batch() {
  std::string sql;
  for (auto part : {kEventLogTables, kLoyaltyTransactions, kLoyaltyTransactionIndexes, kLoyaltyTablesAfterLedger,
                    kLoyaltyQuarantine, kLoyaltyState})
    sql += part;
  return sql;
}

}  // namespace

std::string_view rewind_creation_batch_sql() {
  static const std::string batch = build_creation_batch();
  return batch;
}

std::string_view loyalty_transactions_table_sql() { return kLoyaltyTransactions; }

std::string_view loyalty_migration_quarantine_table_sql() { return kLoyaltyQuarantine; }

}  // namespace pos::history
