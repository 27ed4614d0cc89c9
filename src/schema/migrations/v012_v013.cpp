// v12 and v13: the phone-shop workshop (lock flags, unique IMEIs and serial
// numbers, seller ledger, supplier returns, repair status log, personal-data
// purges), then vouchers, layaways, theft reports, credit applications and
// service types. Every CREATE TABLE is required, everything else tolerant.
#include "schema/migrations/v003_v025.hpp"
#include "schema/migrations/v003_v025_steps.hpp"

namespace pos::db {
namespace {

using enum StepKind;

// Later registrations of an IMEI that an older phone already carries lose
// it, so the unique index can be made; the cleared IMEI goes into the note,
// so the shop can still see which device the row was.
constexpr std::string_view kClearDuplicateImeis = R"sql(
  UPDATE phone_registrations
  SET notes = COALESCE(notes, '') || ' [DUP-IMEI cleared during v12 migration: ' || imei || ']',
      imei = NULL
  WHERE imei IS NOT NULL AND imei <> ''
    AND id > (SELECT MIN(p.id) FROM phone_registrations p WHERE p.imei = phone_registrations.imei))sql";

Result<void> phone_shop_v2(Connection& c) {
  return run_schema_steps(c, {
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN imei2 TEXT"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN frp_locked INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN icloud_locked INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN carrier_locked INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN carrier_name TEXT"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN source_type TEXT DEFAULT 'used'"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN refurb_cost_cents INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN listed_at TEXT"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN sold_at TEXT"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN imei_blacklisted INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE phone_registrations ADD COLUMN imei_blacklist_reason TEXT"},
      {Tolerant, kClearDuplicateImeis},
      {Tolerant, R"sql(CREATE UNIQUE INDEX IF NOT EXISTS uq_phone_registrations_imei
                       ON phone_registrations (imei) WHERE imei IS NOT NULL AND imei <> '')sql"},
      // Serial numbers are not cleaned: shared ones leave this index out.
      {Tolerant, R"sql(CREATE UNIQUE INDEX IF NOT EXISTS uq_phone_registrations_serial
                       ON phone_registrations (serial_number)
                       WHERE serial_number IS NOT NULL AND serial_number <> '')sql"},
      {Tolerant, R"sql(CREATE INDEX IF NOT EXISTS idx_phone_registrations_source_device_id
                       ON phone_registrations (source_device_id))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_phone_registrations_sold_at ON phone_registrations (sold_at)"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN repair_warranty_labor_days INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN repair_warranty_parts_days INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN quality_tier TEXT"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN appointment_at TEXT"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN appointment_type TEXT"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN sla_breached INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN parts_deducted_at TEXT"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_service_orders_appointment_at ON service_orders (appointment_at)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS phone_source_ledger (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         phone_register_id INTEGER NOT NULL REFERENCES phone_registrations(id) ON DELETE CASCADE,
                         source_type TEXT NOT NULL,
                         seller_full_name TEXT NOT NULL,
                         seller_address TEXT,
                         seller_id_type TEXT,
                         seller_id_number TEXT,
                         seller_id_photo_path TEXT,
                         signature_path TEXT,
                         declaration_text TEXT,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_source_ledger_phone ON phone_source_ledger (phone_register_id)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_source_ledger_id_number ON phone_source_ledger (seller_id_number)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS supplier_rma (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         rma_number TEXT NOT NULL,
                         supplier_id INTEGER,
                         product_barcode TEXT,
                         product_name TEXT,
                         qty INTEGER NOT NULL DEFAULT 1,
                         reason TEXT,
                         status TEXT NOT NULL DEFAULT 'open',
                         opened_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         closed_at TIMESTAMP,
                         notes TEXT))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_supplier_rma_status ON supplier_rma (status)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS repair_status_log (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         service_order_id INTEGER NOT NULL,
                         old_status TEXT,
                         new_status TEXT NOT NULL,
                         changed_by TEXT,
                         notification_method TEXT,
                         notification_sent INTEGER DEFAULT 0,
                         notification_payload TEXT,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_repair_status_log_order ON repair_status_log (service_order_id)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS gdpr_purges (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         subject_kind TEXT NOT NULL,
                         subject_identifier TEXT NOT NULL,
                         reason TEXT,
                         purged_tables TEXT,
                         operator TEXT,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
  });
}

Result<void> phone_shop_v3(Connection& c) {
  return run_schema_steps(c, {
      {Tolerant, "ALTER TABLE products ADD COLUMN product_type TEXT NOT NULL DEFAULT 'physical'"},
      {Tolerant, "ALTER TABLE products ADD COLUMN voucher_provider TEXT"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_products_product_type ON products (product_type)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS voucher_codes (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
                         code TEXT NOT NULL,
                         serial TEXT,
                         face_value_cents INTEGER NOT NULL DEFAULT 0,
                         expires_at TEXT,
                         status TEXT NOT NULL DEFAULT 'available',
                         sold_sale_id INTEGER,
                         sold_sale_item_id INTEGER,
                         sold_at TEXT,
                         sold_by INTEGER,
                         batch_id INTEGER,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         notes TEXT))sql"},
      {Tolerant, "CREATE UNIQUE INDEX IF NOT EXISTS uq_voucher_codes_product_code ON voucher_codes (product_id, code)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_voucher_codes_status ON voucher_codes (product_id, status)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_voucher_codes_sale ON voucher_codes (sold_sale_id)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS voucher_batches (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
                         label TEXT,
                         qty_imported INTEGER NOT NULL DEFAULT 0,
                         cost_per_unit_cents INTEGER NOT NULL DEFAULT 0,
                         source TEXT,
                         imported_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         imported_by INTEGER))sql"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS layaway_orders (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         ticket_number INTEGER NOT NULL,
                         customer_name TEXT NOT NULL,
                         customer_phone TEXT NOT NULL DEFAULT '',
                         customer_id_number TEXT,
                         items_json TEXT NOT NULL DEFAULT '[]',
                         total_cents INTEGER NOT NULL DEFAULT 0,
                         deposit_cents INTEGER NOT NULL DEFAULT 0,
                         paid_cents INTEGER NOT NULL DEFAULT 0,
                         balance_cents INTEGER NOT NULL DEFAULT 0,
                         status TEXT NOT NULL DEFAULT 'open',
                         due_date TEXT,
                         notes TEXT,
                         cancellation_fee_cents INTEGER NOT NULL DEFAULT 0,
                         finalized_sale_id INTEGER,
                         created_by INTEGER,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         completed_at TEXT,
                         cancelled_at TEXT))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_layaway_orders_status ON layaway_orders (status)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_layaway_orders_customer_phone ON layaway_orders (customer_phone)"},
      {Tolerant, "CREATE UNIQUE INDEX IF NOT EXISTS uq_layaway_orders_ticket ON layaway_orders (ticket_number)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS layaway_payments (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         layaway_id INTEGER NOT NULL REFERENCES layaway_orders(id) ON DELETE CASCADE,
                         amount_cents INTEGER NOT NULL,
                         method TEXT NOT NULL DEFAULT 'cash',
                         reference TEXT,
                         cashier_id INTEGER,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_layaway_payments_order ON layaway_payments (layaway_id)"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS phone_theft_reports (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         imei TEXT NOT NULL,
                         imei2 TEXT,
                         serial_number TEXT,
                         brand TEXT,
                         model TEXT,
                         report_type TEXT NOT NULL DEFAULT 'theft',
                         police_report_number TEXT,
                         police_station TEXT,
                         reported_at TEXT,
                         reporter_name TEXT,
                         reporter_phone TEXT,
                         reporter_id_number TEXT,
                         description TEXT,
                         evidence_paths TEXT,
                         status TEXT NOT NULL DEFAULT 'open',
                         resolved_at TEXT,
                         resolution_notes TEXT,
                         created_by INTEGER,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_phone_theft_reports_imei ON phone_theft_reports (imei)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_phone_theft_reports_status ON phone_theft_reports (status)"},
      {Tolerant, R"sql(CREATE INDEX IF NOT EXISTS idx_phone_theft_reports_reporter_phone
                       ON phone_theft_reports (reporter_phone))sql"},
      {Required, R"sql(CREATE TABLE IF NOT EXISTS customer_credit_applications (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         application_number TEXT NOT NULL,
                         customer_name TEXT NOT NULL,
                         customer_phone TEXT NOT NULL DEFAULT '',
                         customer_id_number TEXT,
                         customer_address TEXT,
                         employer TEXT,
                         monthly_income_cents INTEGER NOT NULL DEFAULT 0,
                         monthly_expenses_cents INTEGER NOT NULL DEFAULT 0,
                         existing_debts_cents INTEGER NOT NULL DEFAULT 0,
                         requested_amount_cents INTEGER NOT NULL DEFAULT 0,
                         requested_term_months INTEGER NOT NULL DEFAULT 0,
                         product_summary TEXT,
                         guarantor_name TEXT,
                         guarantor_phone TEXT,
                         guarantor_id_number TEXT,
                         document_paths TEXT,
                         risk_score INTEGER,
                         decision TEXT NOT NULL DEFAULT 'pending',
                         decision_reason TEXT,
                         approved_amount_cents INTEGER,
                         approved_term_months INTEGER,
                         approved_apr_basis_points INTEGER,
                         decided_by INTEGER,
                         decided_at TEXT,
                         installment_plan_id INTEGER,
                         created_by INTEGER,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, R"sql(CREATE INDEX IF NOT EXISTS idx_credit_applications_decision
                       ON customer_credit_applications (decision))sql"},
      {Tolerant, R"sql(CREATE INDEX IF NOT EXISTS idx_credit_applications_phone
                       ON customer_credit_applications (customer_phone))sql"},
      {Tolerant, R"sql(CREATE UNIQUE INDEX IF NOT EXISTS uq_credit_applications_number
                       ON customer_credit_applications (application_number))sql"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN service_type TEXT NOT NULL DEFAULT 'repair'"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN unlock_carrier TEXT"},
      {Tolerant, "ALTER TABLE service_orders ADD COLUMN unlock_method TEXT"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_service_orders_type ON service_orders (service_type)"},
  });
}

}  // namespace

Migration migration_v12() {
  return {12, "phone-shop v2: imei uniqueness + lock flags + workshop tables", phone_shop_v2};
}

Migration migration_v13() {
  return {13, "phone-shop v3: vouchers, layaway, theft reports, credit applications, service types", phone_shop_v3};
}

}  // namespace pos::db
