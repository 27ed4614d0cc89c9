// Start-up steps 42 to 49: the phone register, service orders, the
// electronics register and warranty claims, the life-cycle updates that sales
// leave for the phone register, and the post-commit job queue of sales.
#include "schema/base_tables_steps.hpp"

namespace pos::db::base_tables {
namespace {

constexpr std::string_view kCreatePhoneRegistrations = R"sql(
CREATE TABLE IF NOT EXISTS phone_registrations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    purchase_date TEXT NOT NULL,
    seller_name TEXT NOT NULL,
    seller_phone TEXT NOT NULL,
    seller_cin TEXT NOT NULL,
    brand TEXT NOT NULL,
    model TEXT NOT NULL,
    model_number TEXT,
    imei TEXT,
    serial_number TEXT,
    color TEXT,
    os_version TEXT,
    storage_total_gb REAL NOT NULL DEFAULT 0,
    battery_health_percent INTEGER NOT NULL DEFAULT -1,
    connection_type TEXT NOT NULL,
    source_device_id TEXT NOT NULL,
    purchase_price REAL,
    purchase_price_cents INTEGER,
    notes TEXT,
    raw_info_json TEXT NOT NULL DEFAULT '{}'
))sql";

constexpr std::string_view kCreateServiceOrders = R"sql(
CREATE TABLE IF NOT EXISTS service_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    ticket_number INTEGER NOT NULL,
    customer_name TEXT NOT NULL,
    customer_phone TEXT NOT NULL DEFAULT '',
    item_name TEXT NOT NULL,
    item_identifier TEXT NOT NULL DEFAULT '',
    problem_description TEXT NOT NULL DEFAULT '',
    diagnosis_notes TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'received',
    priority TEXT NOT NULL DEFAULT 'normal',
    parts_json TEXT NOT NULL DEFAULT '[]',
    labor_cost REAL NOT NULL DEFAULT 0,
    estimated_cost REAL NOT NULL DEFAULT 0,
    final_cost REAL,
    deposit_paid REAL NOT NULL DEFAULT 0,
    is_paid INTEGER NOT NULL DEFAULT 0,
    linked_sale_id INTEGER,
    received_at TEXT NOT NULL,
    estimated_completion TEXT NOT NULL DEFAULT '',
    completed_at TEXT,
    delivered_at TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateElectronicsRegister = R"sql(
CREATE TABLE IF NOT EXISTS electronics_register (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    device_type TEXT NOT NULL DEFAULT 'other',
    brand TEXT NOT NULL,
    model TEXT NOT NULL,
    serial_number TEXT NOT NULL DEFAULT '',
    imei TEXT NOT NULL DEFAULT '',
    imei2 TEXT NOT NULL DEFAULT '',
    mac_address TEXT NOT NULL DEFAULT '',
    condition TEXT NOT NULL DEFAULT 'used',
    lifecycle_status TEXT NOT NULL DEFAULT 'in_stock',
    supplier_name TEXT NOT NULL DEFAULT '',
    seller_name TEXT NOT NULL DEFAULT '',
    purchase_price_cents INTEGER,
    selling_price_cents INTEGER,
    warranty_months INTEGER,
    product_barcode TEXT NOT NULL DEFAULT '',
    listed_at TEXT,
    sold_at TEXT,
    returned_at TEXT,
    notes TEXT NOT NULL DEFAULT '',
    deleted_at TEXT,
    deleted_by TEXT,
    deleted_reason TEXT
))sql";

constexpr std::string_view kCreateElectronicsWarrantyClaims = R"sql(
CREATE TABLE IF NOT EXISTS electronics_warranty_claims (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    electronics_id INTEGER NOT NULL REFERENCES electronics_register(id),
    opened_at TEXT NOT NULL,
    closed_at TEXT,
    reason TEXT NOT NULL DEFAULT '',
    resolution TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'open',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateWarrantyClaims = R"sql(
CREATE TABLE IF NOT EXISTS warranty_claims (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    phone_registration_id INTEGER REFERENCES phone_registrations(id),
    electronics_register_id INTEGER,
    claim_date TEXT NOT NULL,
    issue TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'open',
    resolution TEXT DEFAULT '',
    resolved_at TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreatePendingPhoneLifecycleUpdates = R"sql(
CREATE TABLE IF NOT EXISTS pending_phone_lifecycle_updates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL,
    phone_registration_id INTEGER,
    barcode TEXT,
    serial_number TEXT,
    imei TEXT,
    sold_at TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql";

constexpr std::string_view kCreateSalePostCommitJobs = R"sql(
CREATE TABLE IF NOT EXISTS sale_post_commit_jobs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL,
    kind TEXT NOT NULL,
    payload TEXT NOT NULL DEFAULT '{}',
    status TEXT NOT NULL DEFAULT 'pending',
    attempts INTEGER NOT NULL DEFAULT 0,
    last_error TEXT,
    available_at TEXT NOT NULL DEFAULT (datetime('now')),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql";

// effect_key is the primary key so that a job retried after a crash can
// never apply the same effect twice.
constexpr std::string_view kCreateSalePostCommitEffects = R"sql(
CREATE TABLE IF NOT EXISTS sale_post_commit_effects (
    effect_key TEXT PRIMARY KEY,
    job_id INTEGER NOT NULL,
    sale_id INTEGER NOT NULL,
    kind TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql";

constexpr SchemaStep kSteps[] = {
    // 42
    required(kCreatePhoneRegistrations),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN purchase_price_cents INTEGER"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN selling_price REAL"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN warranty_months INTEGER"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN condition TEXT DEFAULT 'used'"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN imei2 TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN product_barcode TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN source_po_id TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN deleted_at TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN deleted_by TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN deleted_reason TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN esim_supported INTEGER DEFAULT 0"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN is_refurbished INTEGER DEFAULT 0"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN device_status TEXT NOT NULL DEFAULT 'clear'"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN status_reason TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN status_updated_at TEXT"),
    tolerant("ALTER TABLE phone_registrations ADD COLUMN status_updated_by TEXT"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_phone_registrations_created_at ON phone_registrations(created_at DESC)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_phone_registrations_seller_phone ON phone_registrations(seller_phone)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_phone_registrations_imei ON phone_registrations(imei)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_phone_registrations_imei2 ON phone_registrations(imei2)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_phone_registrations_deleted_at ON phone_registrations(deleted_at)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_phone_registrations_product_barcode "
             "ON phone_registrations(product_barcode, deleted_at)"),
    // 43: an older file may hold duplicate ticket numbers; then the unique
    // index stays missing and service orders keep working without it.
    required(kCreateServiceOrders),
    tolerant("CREATE UNIQUE INDEX IF NOT EXISTS idx_service_orders_ticket_unique ON service_orders(ticket_number)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_service_orders_status ON service_orders(status)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_service_orders_ticket ON service_orders(ticket_number)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_service_orders_customer_phone ON service_orders(customer_phone)"),
    tolerant("ALTER TABLE service_orders ADD COLUMN phone_registration_id INTEGER"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_service_orders_phone_registration "
             "ON service_orders(phone_registration_id)"),
    tolerant("ALTER TABLE service_orders ADD COLUMN parts_decremented_at TEXT"),
    tolerant("ALTER TABLE service_orders ADD COLUMN parts_deducted_at TEXT"),
    // 44
    required(kCreateElectronicsRegister),
    tolerant("CREATE INDEX IF NOT EXISTS idx_electronics_serial ON electronics_register(serial_number)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_electronics_imei ON electronics_register(imei)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_electronics_imei2 ON electronics_register(imei2)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_electronics_barcode ON electronics_register(product_barcode)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_electronics_lifecycle ON electronics_register(lifecycle_status)"),
    tolerant("ALTER TABLE electronics_register ADD COLUMN source_po_id TEXT"),
    // 45
    required(kCreateElectronicsWarrantyClaims),
    tolerant("CREATE INDEX IF NOT EXISTS idx_electronics_warranty_claims_electronics_id "
             "ON electronics_warranty_claims(electronics_id)"),
    // 46
    required(kCreateWarrantyClaims),
    tolerant("CREATE INDEX IF NOT EXISTS idx_warranty_claims_phone_id ON warranty_claims(phone_registration_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_warranty_claims_electronics_id "
             "ON warranty_claims(electronics_register_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_warranty_claims_status ON warranty_claims(status)"),
    // 47
    required(kCreatePendingPhoneLifecycleUpdates),
    tolerant("CREATE INDEX IF NOT EXISTS idx_pending_lifecycle_sale ON pending_phone_lifecycle_updates(sale_id)"),
    // 48
    required(kCreateSalePostCommitJobs),
    tolerant("CREATE INDEX IF NOT EXISTS idx_post_commit_status_avail ON sale_post_commit_jobs(status, available_at)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_post_commit_sale ON sale_post_commit_jobs(sale_id)"),
    // 49
    required(kCreateSalePostCommitEffects),
    tolerant("CREATE INDEX IF NOT EXISTS idx_post_commit_effects_job ON sale_post_commit_effects(job_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_post_commit_effects_sale ON sale_post_commit_effects(sale_id)"),
};

}  // namespace

std::span<const SchemaStep> phone_service_device_steps() { return kSteps; }

}  // namespace pos::db::base_tables
