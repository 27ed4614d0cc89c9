// v25: health insurers with coverage on patients, sales and sale lines, the
// drug-name database, structured dosage, and pharmacists who sign. Only the
// three new tables are required; a shop without the pharmacy tables still
// completes the migration.
#include "base/log.hpp"
#include "schema/migrations/v003_v025.hpp"
#include "schema/migrations/v003_v025_steps.hpp"

namespace pos::db {
namespace {

using enum StepKind;

Result<void> pharmacy_profile(Connection& c) {
  TRY(run_schema_steps(c, {
      {Required, R"sql(CREATE TABLE IF NOT EXISTS mutuelles (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         name TEXT NOT NULL UNIQUE,
                         code TEXT NOT NULL UNIQUE,
                         default_coverage_percent INTEGER NOT NULL DEFAULT 70,
                         contact_email TEXT,
                         contact_phone TEXT,
                         is_active INTEGER NOT NULL DEFAULT 1,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_mutuelles_is_active ON mutuelles (is_active)"},

      {Tolerant, "ALTER TABLE patients ADD COLUMN mutuelle_id INTEGER REFERENCES mutuelles(id)"},
      {Tolerant, "ALTER TABLE patients ADD COLUMN mutuelle_card_number TEXT"},
      {Tolerant, "ALTER TABLE patients ADD COLUMN mutuelle_coverage_percent INTEGER"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_patients_mutuelle_id ON patients (mutuelle_id)"},

      {Tolerant, "ALTER TABLE sales ADD COLUMN patient_id INTEGER"},
      {Tolerant, "ALTER TABLE sales ADD COLUMN mutuelle_id INTEGER"},
      {Tolerant, "ALTER TABLE sales ADD COLUMN mutuelle_card_number TEXT"},
      {Tolerant, "ALTER TABLE sales ADD COLUMN mutuelle_coverage_cents INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE sales ADD COLUMN patient_copay_cents INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE sales ADD COLUMN mutuelle_claim_status TEXT DEFAULT 'pending'"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_sales_patient_id ON sales (patient_id)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_sales_mutuelle_id ON sales (mutuelle_id)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_sales_mutuelle_claim_status ON sales (mutuelle_claim_status)"},

      {Tolerant, "ALTER TABLE sale_items ADD COLUMN mutuelle_coverage_percent INTEGER DEFAULT 0"},
      {Tolerant, "ALTER TABLE sale_items ADD COLUMN mutuelle_covered_cents INTEGER DEFAULT 0"},

      {Required, R"sql(CREATE TABLE IF NOT EXISTS dci_database (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         dci_code TEXT NOT NULL UNIQUE,
                         dci_name TEXT NOT NULL,
                         therapeutic_class TEXT,
                         default_dosage_form TEXT,
                         common_dosages TEXT,
                         notes TEXT,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_dci_database_dci_name ON dci_database (dci_name)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_dci_database_therapeutic_class ON dci_database (therapeutic_class)"},

      {Tolerant, "ALTER TABLE products ADD COLUMN dci_code TEXT"},
      {Tolerant, "ALTER TABLE products ADD COLUMN dci_name TEXT"},
      {Tolerant, "ALTER TABLE products ADD COLUMN therapeutic_class TEXT"},
      {Tolerant, "ALTER TABLE products ADD COLUMN dosage_form TEXT"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_products_dci_code ON products (dci_code)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_products_therapeutic_class ON products (therapeutic_class)"},
      {Tolerant, "ALTER TABLE products ADD COLUMN dosage_value REAL"},
      {Tolerant, "ALTER TABLE products ADD COLUMN dosage_unit TEXT"},

      {Tolerant, "ALTER TABLE prescriptions ADD COLUMN dosage_value REAL"},
      {Tolerant, "ALTER TABLE prescriptions ADD COLUMN dosage_unit TEXT"},
      {Tolerant, "ALTER TABLE prescriptions ADD COLUMN qty_per_dose REAL"},
      {Tolerant, "ALTER TABLE prescriptions ADD COLUMN doses_per_day INTEGER"},
      {Tolerant, "ALTER TABLE prescriptions ADD COLUMN duration_days INTEGER"},

      {Required, R"sql(CREATE TABLE IF NOT EXISTS pharmacists (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         full_name TEXT NOT NULL,
                         license_number TEXT NOT NULL UNIQUE,
                         pin_hash TEXT NOT NULL,
                         is_active INTEGER NOT NULL DEFAULT 1,
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_pharmacists_license_number ON pharmacists (license_number)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_pharmacists_is_active ON pharmacists (is_active)"},

      {Tolerant, "ALTER TABLE controlled_substance_log ADD COLUMN pharmacist_id INTEGER"},
      {Tolerant, "ALTER TABLE controlled_substance_log ADD COLUMN pharmacist_name TEXT"},
      {Tolerant, "ALTER TABLE controlled_substance_log ADD COLUMN pharmacist_license_number TEXT"},
      {Tolerant, R"sql(CREATE INDEX IF NOT EXISTS idx_controlled_substance_log_pharmacist_id
                       ON controlled_substance_log (pharmacist_id))sql"},

      {Tolerant, "ALTER TABLE sales ADD COLUMN pharmacist_id INTEGER"},
      {Tolerant, "ALTER TABLE sales ADD COLUMN pharmacist_license_number TEXT"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_sales_pharmacist_id ON sales (pharmacist_id)"},
  }));
  log::target("app_lib::database")
      ->info("Added pharmacy profile features: mutuelles (insurance), DCI database, structured dosage, pharmacist "
             "e-signatures");
  return {};
}

}  // namespace

Migration migration_v25() {
  return {25, "Pharmacy: mutuelles, DCI database, structured dosage, pharmacist signatures", pharmacy_profile};
}

}  // namespace pos::db
