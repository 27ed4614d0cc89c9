// Start-up steps 1 to 15: staff accounts, the product master, sales with
// their lines and tenders, cameras and the video bookmarks of sales,
// categories, suppliers, returns, deleted sales and the settings table.
#include "schema/base_tables_steps.hpp"

namespace pos::db::base_tables {
namespace {

constexpr std::string_view kCreateUsers = R"sql(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    role TEXT NOT NULL DEFAULT 'cashier',
    pin TEXT,
    pin_length INTEGER,
    active INTEGER NOT NULL DEFAULT 1,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateProducts = R"sql(
CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    barcode TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    price REAL NOT NULL,
    price_cents INTEGER NOT NULL DEFAULT 0,
    cost_price REAL,
    cost_price_cents INTEGER,
    stock_quantity INTEGER NOT NULL DEFAULT 0,
    category TEXT NOT NULL DEFAULT 'General',
    min_stock INTEGER NOT NULL DEFAULT 5,
    image_url TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateSales = R"sql(
CREATE TABLE IF NOT EXISTS sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    timestamp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    device_id TEXT NOT NULL,
    total_amount REAL NOT NULL,
    total_amount_cents INTEGER NOT NULL DEFAULT 0,
    items_count INTEGER NOT NULL,
    status TEXT DEFAULT 'completed'
))sql";

constexpr std::string_view kCreateSaleItems = R"sql(
CREATE TABLE IF NOT EXISTS sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL,
    product_id INTEGER NOT NULL,
    barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    unit_price REAL NOT NULL,
    unit_price_cents INTEGER NOT NULL DEFAULT 0,
    subtotal REAL NOT NULL,
    subtotal_cents INTEGER NOT NULL DEFAULT 0,
    cost_price_cents_at_sale INTEGER,
    FOREIGN KEY (sale_id) REFERENCES sales(id),
    FOREIGN KEY (product_id) REFERENCES products(id)
))sql";

constexpr std::string_view kCreateSalePaymentSplits = R"sql(
CREATE TABLE IF NOT EXISTS sale_payment_splits (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    method TEXT NOT NULL,
    amount REAL NOT NULL,
    amount_cents INTEGER NOT NULL DEFAULT 0,
    amount_received REAL NOT NULL DEFAULT 0,
    amount_received_cents INTEGER NOT NULL DEFAULT 0,
    change_given REAL NOT NULL DEFAULT 0,
    change_given_cents INTEGER NOT NULL DEFAULT 0,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateCctvCameras = R"sql(
CREATE TABLE IF NOT EXISTS cctv_cameras (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    provider TEXT NOT NULL DEFAULT 'dahua',
    host TEXT NOT NULL,
    port INTEGER NOT NULL DEFAULT 554,
    username TEXT NOT NULL DEFAULT '',
    password TEXT NOT NULL DEFAULT '',
    channel INTEGER NOT NULL DEFAULT 1,
    subtype INTEGER NOT NULL DEFAULT 0,
    device_id TEXT,
    enabled INTEGER NOT NULL DEFAULT 1,
    pre_seconds INTEGER NOT NULL DEFAULT 15,
    post_seconds INTEGER NOT NULL DEFAULT 45,
    notes TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateSaleVideoBookmarks = R"sql(
CREATE TABLE IF NOT EXISTS sale_video_bookmarks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
    camera_id INTEGER REFERENCES cctv_cameras(id) ON DELETE SET NULL,
    provider TEXT NOT NULL,
    camera_name TEXT NOT NULL,
    host TEXT NOT NULL,
    port INTEGER NOT NULL,
    channel INTEGER NOT NULL,
    subtype INTEGER NOT NULL,
    event_time TEXT NOT NULL,
    start_time TEXT NOT NULL,
    end_time TEXT NOT NULL,
    device_id TEXT NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (sale_id, camera_id, provider, channel, start_time)
))sql";

constexpr std::string_view kCreateCategories = R"sql(
CREATE TABLE IF NOT EXISTS categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    icon TEXT NOT NULL DEFAULT 'TAG',
    color TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateSuppliers = R"sql(
CREATE TABLE IF NOT EXISTS suppliers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    address TEXT,
    notes TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreateReturns = R"sql(
CREATE TABLE IF NOT EXISTS returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    supplier_id INTEGER,
    supplier_name TEXT,
    quantity INTEGER NOT NULL DEFAULT 1,
    reason TEXT NOT NULL DEFAULT 'OTHER',
    reason_details TEXT,
    status TEXT NOT NULL DEFAULT 'PENDING',
    refund_amount REAL,
    refund_amount_cents INTEGER,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    completed_at TIMESTAMP,
    FOREIGN KEY (supplier_id) REFERENCES suppliers(id)
))sql";

constexpr std::string_view kCreateDeletedSalesHistory = R"sql(
CREATE TABLE IF NOT EXISTS deleted_sales_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    original_sale_id INTEGER NOT NULL,
    sale_timestamp TEXT NOT NULL,
    device_id TEXT NOT NULL,
    total_amount REAL NOT NULL,
    total_amount_cents INTEGER NOT NULL DEFAULT 0,
    items_count INTEGER NOT NULL,
    items_json TEXT NOT NULL,
    deleted_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    deleted_reason TEXT
))sql";

constexpr std::string_view kCreateSettings = R"sql(
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
))sql";

constexpr SchemaStep kSteps[] = {
    // 1
    required(kCreateUsers),
    // 2
    required(kCreateProducts),
    tolerant("ALTER TABLE products ADD COLUMN price_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE products ADD COLUMN cost_price REAL"),
    tolerant("ALTER TABLE products ADD COLUMN cost_price_cents INTEGER"),
    tolerant("ALTER TABLE products ADD COLUMN requires_serial INTEGER NOT NULL DEFAULT 0"),
    // 3
    required(kCreateSales),
    tolerant("ALTER TABLE sales ADD COLUMN total_amount_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE sales ADD COLUMN patient_id INTEGER"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_patient_id ON sales(patient_id)"),
    // 4
    required(kCreateSaleItems),
    tolerant("ALTER TABLE sale_items ADD COLUMN unit_price_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE sale_items ADD COLUMN subtotal_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE sale_items ADD COLUMN cost_price_cents_at_sale INTEGER"),
    // 5
    required(kCreateSalePaymentSplits),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sale_payment_splits_sale_id ON sale_payment_splits(sale_id)"),
    // 6
    required(kCreateCctvCameras),
    tolerant("CREATE INDEX IF NOT EXISTS idx_cctv_cameras_device_enabled ON cctv_cameras(device_id, enabled)"),
    tolerant("ALTER TABLE cctv_cameras ADD COLUMN last_test_at TEXT"),
    tolerant("ALTER TABLE cctv_cameras ADD COLUMN last_test_ok INTEGER"),
    tolerant("ALTER TABLE cctv_cameras ADD COLUMN last_test_message TEXT"),
    // 7
    required(kCreateSaleVideoBookmarks),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sale_video_bookmarks_sale ON sale_video_bookmarks(sale_id)"),
    // 8
    required(kCreateCategories),
    // 9
    required(kCreateSuppliers),
    tolerant("ALTER TABLE suppliers ADD COLUMN deleted_at TEXT"),
    tolerant("ALTER TABLE suppliers ADD COLUMN phones_json TEXT DEFAULT '[]'"),
    // 10
    tolerant("ALTER TABLE products ADD COLUMN supplier_id INTEGER REFERENCES suppliers(id)"),
    tolerant("ALTER TABLE products ADD COLUMN description TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN unit TEXT DEFAULT 'piece'"),
    tolerant("ALTER TABLE products ADD COLUMN brand TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN warranty_months INTEGER"),
    tolerant("ALTER TABLE products ADD COLUMN condition TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN prep_time INTEGER"),
    tolerant("ALTER TABLE products ADD COLUMN calories INTEGER"),
    tolerant("ALTER TABLE products ADD COLUMN allergens TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN dietary_tags TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN weight_config_json TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN expiry_date TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN batch_id TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN plu TEXT"),
    tolerant("ALTER TABLE products ADD COLUMN sold_by_weight INTEGER DEFAULT 0"),
    tolerant("ALTER TABLE products ADD COLUMN tax_rate_id INTEGER"),
    tolerant("ALTER TABLE products ADD COLUMN pack_size INTEGER DEFAULT 1"),
    tolerant("ALTER TABLE products ADD COLUMN case_quantity INTEGER"),
    tolerant("ALTER TABLE products ADD COLUMN case_price REAL"),
    tolerant("ALTER TABLE products ADD COLUMN bottle_deposit REAL"),
    // 11
    probed("products", "dosage", "TEXT"),
    probed("products", "requires_prescription", "INTEGER DEFAULT 0"),
    probed("products", "is_controlled", "INTEGER DEFAULT 0"),
    // 12
    required(kCreateReturns),
    tolerant("ALTER TABLE returns ADD COLUMN refund_amount_cents INTEGER"),
    tolerant("UPDATE returns SET refund_amount_cents = CAST(ROUND(refund_amount * 100) AS INTEGER) "
             "WHERE refund_amount_cents IS NULL AND refund_amount IS NOT NULL"),
    // 13
    required("CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode)"),
    required("CREATE INDEX IF NOT EXISTS idx_sales_timestamp ON sales(timestamp)"),
    required("CREATE INDEX IF NOT EXISTS idx_categories_name ON categories(name)"),
    required("CREATE INDEX IF NOT EXISTS idx_suppliers_name ON suppliers(name)"),
    required("CREATE INDEX IF NOT EXISTS idx_returns_status ON returns(status)"),
    // 14
    required(kCreateDeletedSalesHistory),
    tolerant("ALTER TABLE deleted_sales_history ADD COLUMN total_amount_cents INTEGER NOT NULL DEFAULT 0"),
    required("CREATE INDEX IF NOT EXISTS idx_deleted_sales_deleted_at ON deleted_sales_history(deleted_at)"),
    // 15
    required(kCreateSettings),
};

}  // namespace

std::span<const SchemaStep> accounts_products_sales_steps() { return kSteps; }

}  // namespace pos::db::base_tables
