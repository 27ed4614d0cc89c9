// Start-up steps 32 to 41: the pharmacy tables (controlled-substance
// register, patients, prescriptions), product variants with the fashion
// columns of products, and the exchange and cashier links of sales.
#include "schema/base_tables_steps.hpp"

namespace pos::db::base_tables {
namespace {

constexpr std::string_view kCreateControlledSubstanceLog = R"sql(
CREATE TABLE IF NOT EXISTS controlled_substance_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id TEXT NOT NULL,
    product_barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    batch_id TEXT,
    quantity REAL NOT NULL,
    rx_number TEXT,
    patient_name TEXT,
    patient_id_number TEXT,
    doctor_name TEXT,
    dispensed_by TEXT NOT NULL,
    verified_by TEXT,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreatePatients = R"sql(
CREATE TABLE IF NOT EXISTS patients (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT UNIQUE NOT NULL,
    full_name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    national_id TEXT,
    date_of_birth TEXT,
    gender TEXT,
    allergies TEXT,
    chronic_conditions TEXT,
    notes TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    is_deleted INTEGER DEFAULT 0
))sql";

constexpr std::string_view kCreatePrescriptions = R"sql(
CREATE TABLE IF NOT EXISTS prescriptions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    rx_number TEXT UNIQUE NOT NULL,
    patient_id INTEGER,
    doctor_name TEXT,
    doctor_license TEXT,
    product_barcode TEXT NOT NULL,
    dosage TEXT,
    quantity_per_refill INTEGER,
    refills_total INTEGER NOT NULL,
    refills_used INTEGER DEFAULT 0,
    prescribed_date TEXT,
    expiry_date TEXT,
    status TEXT DEFAULT 'active',
    notes TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    is_deleted INTEGER DEFAULT 0
))sql";

constexpr std::string_view kCreateProductVariants = R"sql(
CREATE TABLE IF NOT EXISTS product_variants (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_barcode TEXT NOT NULL,
    name TEXT NOT NULL,
    sku TEXT,
    barcode TEXT UNIQUE,
    price_adjustment REAL DEFAULT 0,
    stock_quantity INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    size TEXT,
    color TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (product_barcode) REFERENCES products(barcode) ON DELETE CASCADE
))sql";

constexpr SchemaStep kSteps[] = {
    // 32
    required(kCreateControlledSubstanceLog),
    tolerant("CREATE INDEX IF NOT EXISTS idx_controlled_substance_log_created_at "
             "ON controlled_substance_log(created_at)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_controlled_substance_log_product_barcode "
             "ON controlled_substance_log(product_barcode)"),
    tolerant("ALTER TABLE controlled_substance_log ADD COLUMN doctor_license_number TEXT"),
    tolerant("ALTER TABLE controlled_substance_log ADD COLUMN prescription_date TEXT"),
    tolerant("ALTER TABLE controlled_substance_log ADD COLUMN prescription_scan_path TEXT"),
    tolerant("ALTER TABLE controlled_substance_log ADD COLUMN deleted_at TEXT"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_controlled_substance_log_deleted_at "
             "ON controlled_substance_log(deleted_at)"),
    tolerant("ALTER TABLE controlled_substance_log ADD COLUMN expiry_override_reason TEXT"),
    tolerant("ALTER TABLE controlled_substance_log ADD COLUMN patient_id INTEGER"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_controlled_substance_log_patient_id "
             "ON controlled_substance_log(patient_id)"),
    tolerant("ALTER TABLE controlled_substance_log ADD COLUMN rx_scan_path TEXT"),
    // 33
    required(kCreatePatients),
    tolerant("CREATE INDEX IF NOT EXISTS idx_patients_code ON patients(code)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_patients_full_name ON patients(full_name)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_patients_phone ON patients(phone)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_patients_is_deleted ON patients(is_deleted)"),
    // 34
    required(kCreatePrescriptions),
    tolerant("CREATE INDEX IF NOT EXISTS idx_prescriptions_rx_number ON prescriptions(rx_number)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_prescriptions_patient_id ON prescriptions(patient_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_prescriptions_status ON prescriptions(status)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_prescriptions_is_deleted ON prescriptions(is_deleted)"),
    tolerant("ALTER TABLE prescriptions ADD COLUMN rx_scan_path TEXT"),
    // 35
    required(kCreateProductVariants),
    tolerant("CREATE INDEX IF NOT EXISTS idx_product_variants_product_barcode ON product_variants(product_barcode)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_product_variants_barcode ON product_variants(barcode) "
             "WHERE barcode IS NOT NULL"),
    // 36
    tolerant("ALTER TABLE products ADD COLUMN season TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN gender TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN style TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN fit TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN fabric TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN collection TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN care_instructions TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN age_category TEXT"),
    // 37: an older file may hold the same SKU twice; the index then stays
    // missing and the shop keeps working until the duplicates are fixed.
    tolerant("ALTER TABLE product_variants ADD COLUMN image_url TEXT"),
    tolerant("CREATE UNIQUE INDEX IF NOT EXISTS idx_product_variants_sku_unique ON product_variants(sku) "
             "WHERE sku IS NOT NULL AND sku != ''"),
    // 38
    tolerant("ALTER TABLE sale_items ADD COLUMN variant_id INTEGER REFERENCES product_variants(id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sale_items_variant_id ON sale_items(variant_id)"),
    // 39
    tolerant("ALTER TABLE sales ADD COLUMN exchange_of_sale_id INTEGER REFERENCES sales(id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_exchange_of ON sales(exchange_of_sale_id)"),
    // 40
    tolerant("CREATE INDEX IF NOT EXISTS idx_users_name ON users(name)"),
    // 41
    tolerant("ALTER TABLE sales ADD COLUMN cashier_id INTEGER REFERENCES users(id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_cashier_id ON sales(cashier_id)"),
};

}  // namespace

std::span<const SchemaStep> pharmacy_variant_steps() { return kSteps; }

}  // namespace pos::db::base_tables
