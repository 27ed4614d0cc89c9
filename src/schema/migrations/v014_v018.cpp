// v14 to v18: the sold-serial ledger and layaway reservations, phone price
// history, the phone sold flag, repair parts and supplier ledgers, and the
// copilot inbox. Every CREATE TABLE and the backfill are required, the
// rest tolerant.
#include "schema/migrations/v003_v025.hpp"
#include "schema/migrations/v003_v025_steps.hpp"

namespace pos::db {
namespace {

using enum StepKind;

Result<void> sold_serials(Connection& c) {
  return run_schema_steps(c, {
      {Tolerant, "ALTER TABLE products ADD COLUMN reserved_qty INTEGER NOT NULL DEFAULT 0"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_products_reserved_qty ON products (reserved_qty) WHERE reserved_qty > 0"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS sold_serials (
                         serial_number TEXT PRIMARY KEY NOT NULL,
                         sale_item_id INTEGER NOT NULL,
                         sold_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         FOREIGN KEY (sale_item_id) REFERENCES sale_items(id) ON DELETE CASCADE))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_sold_serials_sale_item ON sold_serials (sale_item_id)"},
      // Serial numbers of phones (lines with an IMEI) have their own
      // ledger; a serial sold on several lines is recorded once, with the
      // earliest line.
      {Required, R"sql(
          INSERT OR IGNORE INTO sold_serials (serial_number, sale_item_id, sold_at)
          SELECT si.serial_number, si.id, s.timestamp
          FROM sale_items si JOIN sales s ON s.id = si.sale_id
          WHERE si.serial_number IS NOT NULL AND si.serial_number != ''
            AND si.imei IS NULL AND s.payment_status = 'paid'
          ORDER BY si.id)sql"},
  });
}

Result<void> price_history(Connection& c) {
  return run_schema_steps(c, {
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN parts_deducted_at TIMESTAMP"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN carrier_unlock_followup_at DATE"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS phone_price_history (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         imei TEXT,
                         serial_number TEXT,
                         listed_price_cents INTEGER NOT NULL,
                         listed_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         listed_by INTEGER,
                         source TEXT,
                         FOREIGN KEY (listed_by) REFERENCES users(id)))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_phone_price_history_imei ON phone_price_history (imei)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_phone_price_history_serial ON phone_price_history (serial_number)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_phone_price_history_listed_at ON phone_price_history (listed_at DESC)"},
  });
}

Result<void> phone_sold_flag(Connection& c) {
  return run_schema_steps(c, {
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN is_sold INTEGER NOT NULL DEFAULT 0"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN sold_at TIMESTAMP"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_phone_registrations_is_sold ON phone_registrations (is_sold) WHERE is_sold = 1"},
      {Tolerant, "ALTER TABLE sale_items ADD COLUMN phone_register_id INTEGER"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_sale_items_phone_register_id ON sale_items (phone_register_id)"},
  });
}

Result<void> repair_and_supplier_ledgers(Connection& c) {
  return run_schema_steps(c, {
      {Required, R"sql(CREATE TABLE IF NOT EXISTS repair_parts_usage (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         service_order_id INTEGER NOT NULL,
                         product_id INTEGER,
                         barcode TEXT NOT NULL,
                         qty REAL NOT NULL,
                         unit_cost_cents INTEGER,
                         deducted_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
                         deducted_by TEXT,
                         reversed_at TIMESTAMP,
                         reversed_by TEXT,
                         FOREIGN KEY (service_order_id) REFERENCES service_orders(id) ON DELETE CASCADE))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_repair_parts_usage_order ON repair_parts_usage (service_order_id)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_repair_parts_usage_product ON repair_parts_usage (product_id)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS supplier_ledger (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         supplier_id INTEGER NOT NULL,
                         kind TEXT NOT NULL,
                         amount_cents INTEGER NOT NULL,
                         currency TEXT NOT NULL DEFAULT 'TND',
                         reference TEXT,
                         service_order_id INTEGER,
                         rma_id INTEGER,
                         operator TEXT,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         FOREIGN KEY (supplier_id) REFERENCES suppliers(id) ON DELETE CASCADE,
                         FOREIGN KEY (rma_id) REFERENCES supplier_rma(id) ON DELETE SET NULL))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_supplier_ledger_supplier ON supplier_ledger (supplier_id)"},
      {Tolerant, "ALTER TABLE supplier_rma ADD COLUMN opened_by TEXT"},
      {Tolerant, "ALTER TABLE supplier_rma ADD COLUMN decided_at TIMESTAMP"},
      {Tolerant, "ALTER TABLE supplier_rma ADD COLUMN decided_by TEXT"},
      {Tolerant, "ALTER TABLE supplier_rma ADD COLUMN refund_cents INTEGER"},
      {Tolerant, "ALTER TABLE supplier_rma ADD COLUMN restocked INTEGER NOT NULL DEFAULT 1"},
  });
}

Result<void> copilot_inbox(Connection& c) {
  return run_schema_steps(c, {
      {Required, R"sql(CREATE TABLE IF NOT EXISTS copilot_insights (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         kind TEXT NOT NULL,
                         severity TEXT NOT NULL DEFAULT 'medium',
                         title_key TEXT NOT NULL,
                         body_key TEXT NOT NULL,
                         params_json TEXT NOT NULL DEFAULT '{}',
                         action_kind TEXT NOT NULL DEFAULT 'none',
                         action_payload_json TEXT NOT NULL DEFAULT '{}',
                         status TEXT NOT NULL DEFAULT 'new',
                         created_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
                         snoozed_until TEXT,
                         dedup_key TEXT NOT NULL))sql"},
      {Tolerant, "CREATE UNIQUE INDEX IF NOT EXISTS uq_copilot_insights_dedup ON copilot_insights (dedup_key)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_copilot_insights_status ON copilot_insights (status, created_at DESC)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS copilot_action_log (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         insight_id INTEGER REFERENCES copilot_insights(id) ON DELETE SET NULL,
                         action_kind TEXT NOT NULL,
                         effect_json TEXT NOT NULL DEFAULT '{}',
                         actor TEXT NOT NULL DEFAULT 'system',
                         result TEXT NOT NULL DEFAULT 'ok',
                         created_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_copilot_action_log_created ON copilot_action_log (created_at DESC)"},
      {Tolerant, "ALTER TABLE suppliers ADD COLUMN lead_time_days INTEGER NOT NULL DEFAULT 3"},
  });
}

}  // namespace

Migration migration_v14() { return {14, "layaway stock reservation + sold_serials ledger", sold_serials}; }

Migration migration_v15() {
  return {15, "phone shop: parts deduction, carrier unlock, price history", price_history};
}

Migration migration_v16() {
  return {16, "phone shop atomicity: is_sold flag and sale_items phone_register_id", phone_sold_flag};
}

Migration migration_v17() {
  return {17, "phone shop market-ready: repair parts ledger, supplier ledger, RMA enhancements",
          repair_and_supplier_ledgers};
}

Migration migration_v18() {
  return {18, "business copilot v2: insights inbox, action log, supplier lead time", copilot_inbox};
}

}  // namespace pos::db
