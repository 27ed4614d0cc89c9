// Start-up steps 16 to 31: the later columns of sales and their lines
// (tenders, restaurant orders, serialised goods), the tax snapshot of a
// sale, the barcode lookup cache and product batches.
#include "schema/base_tables_steps.hpp"

namespace pos::db::base_tables {
namespace {

// One batch: a sale's tax summary and lines are written together by
// checkout, so the tables and their index come as one.
constexpr std::string_view kCreateSaleTaxTables = R"sql(
CREATE TABLE IF NOT EXISTS sale_tax_summaries (
    sale_id INTEGER PRIMARY KEY REFERENCES sales(id) ON DELETE CASCADE,
    enabled INTEGER NOT NULL CHECK (enabled IN (0, 1)),
    jurisdiction_code TEXT NOT NULL,
    tax_id_number TEXT NOT NULL DEFAULT '',
    tax_id_label TEXT NOT NULL DEFAULT '',
    subtotal_before_tax_cents INTEGER NOT NULL CHECK (subtotal_before_tax_cents >= 0),
    included_tax_cents INTEGER NOT NULL CHECK (included_tax_cents >= 0),
    added_tax_cents INTEGER NOT NULL CHECK (added_tax_cents >= 0),
    fiscal_charge_cents INTEGER NOT NULL DEFAULT 0 CHECK (fiscal_charge_cents >= 0),
    total_tax_cents INTEGER NOT NULL CHECK (total_tax_cents >= 0),
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS sale_tax_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
    tax_rate_id TEXT NOT NULL,
    name TEXT NOT NULL,
    rate REAL NOT NULL CHECK (rate >= 0),
    taxable_amount_cents INTEGER NOT NULL CHECK (taxable_amount_cents >= 0),
    tax_amount_cents INTEGER NOT NULL CHECK (tax_amount_cents >= 0),
    inclusive INTEGER NOT NULL CHECK (inclusive IN (0, 1)),
    kind TEXT NOT NULL DEFAULT 'tax' CHECK (kind IN ('tax', 'fiscal_charge'))
);
CREATE INDEX IF NOT EXISTS idx_sale_tax_lines_sale_id ON sale_tax_lines(sale_id);
)sql";

constexpr std::string_view kCreateBarcodeCatalog = R"sql(
CREATE TABLE IF NOT EXISTS barcode_catalog (
    barcode TEXT PRIMARY KEY,
    found INTEGER NOT NULL DEFAULT 0,
    name TEXT,
    brand TEXT,
    category TEXT,
    quantity TEXT,
    description TEXT,
    image_data_url TEXT,
    source TEXT,
    attribution TEXT,
    fetched_at TEXT NOT NULL DEFAULT (datetime('now')),
    hit_count INTEGER NOT NULL DEFAULT 0
))sql";

constexpr std::string_view kCreateProductBatches = R"sql(
CREATE TABLE IF NOT EXISTS product_batches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_barcode TEXT NOT NULL,
    batch_id TEXT NOT NULL,
    expiry_date TEXT,
    quantity REAL NOT NULL DEFAULT 0,
    received_date TEXT,
    supplier_id INTEGER,
    notes TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (product_barcode) REFERENCES products(barcode),
    FOREIGN KEY (supplier_id) REFERENCES suppliers(id)
))sql";

constexpr SchemaStep kSteps[] = {
    // 16
    tolerant("ALTER TABLE sales ADD COLUMN payment_method TEXT DEFAULT 'cash'"),
    tolerant("ALTER TABLE sales ADD COLUMN payment_status TEXT DEFAULT 'paid'"),
    tolerant("ALTER TABLE sales ADD COLUMN discount_amount REAL DEFAULT 0"),
    tolerant("ALTER TABLE sales ADD COLUMN discount_amount_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE sales ADD COLUMN discount_type TEXT DEFAULT 'none'"),
    tolerant("ALTER TABLE sales ADD COLUMN tax_amount REAL DEFAULT 0"),
    tolerant("ALTER TABLE sales ADD COLUMN tax_amount_cents INTEGER NOT NULL DEFAULT 0"),
    // 17
    required_batch(kCreateSaleTaxTables),
    // 18
    tolerant("ALTER TABLE sales ADD COLUMN amount_received REAL"),
    tolerant("ALTER TABLE sales ADD COLUMN amount_received_cents INTEGER"),
    tolerant("ALTER TABLE sales ADD COLUMN change_given REAL DEFAULT 0"),
    tolerant("ALTER TABLE sales ADD COLUMN change_given_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE sales ADD COLUMN subtotal REAL"),
    tolerant("ALTER TABLE sales ADD COLUMN subtotal_cents INTEGER"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_payment_status ON sales(payment_status)"),
    tolerant("ALTER TABLE sales ADD COLUMN table_number TEXT"),
    tolerant("ALTER TABLE sales ADD COLUMN order_type TEXT DEFAULT 'dine_in'"),
    tolerant("ALTER TABLE sales ADD COLUMN order_notes TEXT"),
    tolerant("ALTER TABLE sales ADD COLUMN kitchen_status TEXT DEFAULT 'completed'"),
    tolerant("ALTER TABLE sales ADD COLUMN started_at TIMESTAMP"),
    tolerant("ALTER TABLE sales ADD COLUMN ready_at TIMESTAMP"),
    tolerant("ALTER TABLE sales ADD COLUMN served_at TIMESTAMP"),
    // 19
    tolerant("ALTER TABLE sale_items ADD COLUMN item_notes TEXT"),
    tolerant("ALTER TABLE sale_items ADD COLUMN item_status TEXT DEFAULT 'pending'"),
    tolerant("ALTER TABLE sale_items ADD COLUMN category TEXT DEFAULT ''"),
    tolerant("ALTER TABLE sale_items ADD COLUMN prep_time INTEGER"),
    // 20
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_kitchen_status ON sales(kitchen_status)"),
    // 21: older releases kept phone_registration_id unique across sale
    // lines; a phone that is returned and sold again needs a second line.
    tolerant("ALTER TABLE sale_items ADD COLUMN imei TEXT"),
    tolerant("ALTER TABLE sale_items ADD COLUMN serial_number TEXT"),
    tolerant("ALTER TABLE sale_items ADD COLUMN warranty_months INTEGER"),
    tolerant("ALTER TABLE sale_items ADD COLUMN condition_snapshot TEXT"),
    tolerant("ALTER TABLE sale_items ADD COLUMN phone_registration_id INTEGER"),
    tolerant("ALTER TABLE sale_items ADD COLUMN serials TEXT"),
    tolerant("DROP INDEX IF EXISTS idx_sale_items_phone_registration_unique"),
    // 22
    required(kCreateBarcodeCatalog),
    tolerant("CREATE INDEX IF NOT EXISTS idx_barcode_catalog_sweep ON barcode_catalog(found, fetched_at)"),
    // 23
    tolerant("ALTER TABLE returns ADD COLUMN imei TEXT"),
    tolerant("ALTER TABLE returns ADD COLUMN serial_number TEXT"),
    tolerant("ALTER TABLE returns ADD COLUMN original_sale_id INTEGER"),
    tolerant("ALTER TABLE returns ADD COLUMN return_type TEXT DEFAULT 'standard'"),
    // 24
    tolerant("ALTER TABLE suppliers ADD COLUMN category TEXT"),
    // 25
    tolerant("CREATE INDEX IF NOT EXISTS idx_sale_items_sale_id ON sale_items(sale_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sale_items_product_id ON sale_items(product_id)"),
    // 26
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_table_number ON sales(table_number)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_unpaid_table ON sales(payment_status, table_number) "
             "WHERE payment_status = 'unpaid'"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_kitchen_active ON sales(kitchen_status) "
             "WHERE kitchen_status IN ('pending','preparing','ready','served')"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_sales_paid_timestamp ON sales(payment_status, timestamp)"),
    // 27: the fill runs on every start, so a row stored without the real
    // stock between two starts gets it at the next one.
    tolerant("CREATE INDEX IF NOT EXISTS idx_products_name ON products(name)"),
    // The product list's search tests name and barcode on every row and its
    // default order is by name: this index answers both without reading the
    // wide product rows, so only the rows of the page itself are fetched.
    tolerant("CREATE INDEX IF NOT EXISTS idx_products_name_barcode ON products(name, barcode)"),
    tolerant("ALTER TABLE products ADD COLUMN stock_quantity_real REAL"),
    tolerant("UPDATE products SET stock_quantity_real = CAST(stock_quantity AS REAL) "
             "WHERE stock_quantity_real IS NULL"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_products_plu ON products(plu) WHERE plu IS NOT NULL"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_products_expiry_date ON products(expiry_date) "
             "WHERE expiry_date IS NOT NULL"),
    // 28
    required(kCreateProductBatches),
    tolerant("CREATE INDEX IF NOT EXISTS idx_product_batches_barcode ON product_batches(product_barcode)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_product_batches_expiry ON product_batches(expiry_date) "
             "WHERE expiry_date IS NOT NULL"),
    tolerant("CREATE UNIQUE INDEX IF NOT EXISTS idx_product_batches_unique "
             "ON product_batches(product_barcode, batch_id)"),
    // 29
    tolerant("CREATE INDEX IF NOT EXISTS idx_products_sold_by_weight ON products(sold_by_weight) "
             "WHERE sold_by_weight = 1"),
    // 30
    probed("sale_items", "batch_id", "TEXT"),
    probed("sale_items", "dispensed_by", "TEXT"),
    // 31
    probed("users", "legal_name", "TEXT"),
    probed("users", "pharmacist_onop", "TEXT"),
};

}  // namespace

std::span<const SchemaStep> sales_extension_steps() { return kSteps; }

}  // namespace pos::db::base_tables
