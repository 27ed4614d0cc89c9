// Cash-drawer shifts and their cash movements, stock adjustments, the older
// single-record stock takes, goods-received notes, Z reports and stock-take
// sessions. The closing figures of a shift stay NULL (not 0) until it is
// closed, in both money forms.
#include "schema/money_staff_documents_steps.hpp"

namespace pos::db::base_tables {
namespace {

constexpr SchemaStep kSteps[] = {
    required(R"(CREATE TABLE IF NOT EXISTS register_shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    shift_id TEXT NOT NULL,
    opened_at TEXT NOT NULL,
    closed_at TEXT,
    opening_balance REAL NOT NULL,
    opening_balance_cents INTEGER NOT NULL DEFAULT 0,
    closing_balance REAL,
    closing_balance_cents INTEGER,
    expected_balance REAL,
    expected_balance_cents INTEGER,
    difference REAL,
    difference_cents INTEGER,
    total_sales_cash REAL NOT NULL DEFAULT 0,
    total_sales_cash_cents INTEGER NOT NULL DEFAULT 0,
    total_sales_card REAL NOT NULL DEFAULT 0,
    total_sales_card_cents INTEGER NOT NULL DEFAULT 0,
    total_refunds REAL NOT NULL DEFAULT 0,
    total_refunds_cents INTEGER NOT NULL DEFAULT 0,
    notes TEXT DEFAULT '',
    opened_by TEXT NOT NULL,
    closed_by TEXT,
    status TEXT NOT NULL DEFAULT 'open',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE register_shifts ADD COLUMN opening_balance_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE register_shifts ADD COLUMN closing_balance_cents INTEGER"),
    tolerant("ALTER TABLE register_shifts ADD COLUMN expected_balance_cents INTEGER"),
    tolerant("ALTER TABLE register_shifts ADD COLUMN difference_cents INTEGER"),
    tolerant("ALTER TABLE register_shifts ADD COLUMN total_sales_cash_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE register_shifts ADD COLUMN total_sales_card_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE register_shifts ADD COLUMN total_refunds_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_register_shifts_status ON register_shifts(status)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_register_shifts_opened_at ON register_shifts(opened_at)"),

    required(R"(CREATE TABLE IF NOT EXISTS cash_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    movement_id TEXT NOT NULL,
    shift_db_id INTEGER NOT NULL REFERENCES register_shifts(id),
    type TEXT NOT NULL,
    amount REAL NOT NULL,
    amount_cents INTEGER NOT NULL DEFAULT 0,
    reason TEXT NOT NULL DEFAULT '',
    timestamp TEXT NOT NULL,
    user TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE cash_movements ADD COLUMN amount_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_cash_movements_shift ON cash_movements(shift_db_id)"),

    required(R"(CREATE TABLE IF NOT EXISTS inventory_adjustments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    adjustment_id TEXT NOT NULL,
    barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    reason TEXT NOT NULL,
    reason_details TEXT DEFAULT '',
    quantity_before INTEGER NOT NULL,
    quantity_change INTEGER NOT NULL,
    quantity_after INTEGER NOT NULL,
    cost_impact REAL NOT NULL DEFAULT 0,
    cost_impact_cents INTEGER NOT NULL DEFAULT 0,
    adjusted_by TEXT DEFAULT '',
    approved_by TEXT DEFAULT '',
    batch_id TEXT DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE inventory_adjustments ADD COLUMN cost_impact_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_inv_adj_barcode ON inventory_adjustments(barcode)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_inv_adj_created ON inventory_adjustments(created_at)"),

    required(R"(CREATE TABLE IF NOT EXISTS stock_takes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session_id TEXT NOT NULL,
    name TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'in_progress',
    started_at TEXT NOT NULL,
    completed_at TEXT DEFAULT '',
    started_by TEXT DEFAULT '',
    total_products INTEGER NOT NULL DEFAULT 0,
    counted_products INTEGER NOT NULL DEFAULT 0,
    discrepancies INTEGER NOT NULL DEFAULT 0,
    notes TEXT DEFAULT '',
    items_json TEXT NOT NULL DEFAULT '[]',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_stock_takes_status ON stock_takes(status)"),

    required(R"(CREATE TABLE IF NOT EXISTS grn (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    grn_number INTEGER NOT NULL,
    po_id TEXT,
    supplier_id INTEGER,
    supplier_name TEXT,
    received_at TEXT NOT NULL,
    received_by TEXT,
    notes TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_grn_po_id ON grn(po_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_grn_received_at ON grn(received_at)"),

    required(R"(CREATE TABLE IF NOT EXISTS grn_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    grn_id INTEGER NOT NULL,
    product_id INTEGER,
    product_barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    ordered_qty INTEGER NOT NULL DEFAULT 0,
    received_qty INTEGER NOT NULL,
    rejected_qty INTEGER NOT NULL DEFAULT 0,
    reject_reason TEXT,
    FOREIGN KEY (grn_id) REFERENCES grn(id)
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_grn_lines_grn_id ON grn_lines(grn_id)"),

    required(R"(CREATE TABLE IF NOT EXISTS z_reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    z_number INTEGER UNIQUE NOT NULL,
    shift_id TEXT,
    generated_at TEXT NOT NULL,
    generated_by TEXT,
    total_gross REAL NOT NULL DEFAULT 0,
    total_net REAL NOT NULL DEFAULT 0,
    total_tax REAL NOT NULL DEFAULT 0,
    total_discount REAL NOT NULL DEFAULT 0,
    total_refunds REAL NOT NULL DEFAULT 0,
    total_voids REAL NOT NULL DEFAULT 0,
    payment_breakdown_json TEXT,
    tax_breakdown_json TEXT,
    opening_float REAL NOT NULL DEFAULT 0,
    closing_float REAL NOT NULL DEFAULT 0,
    cash_variance REAL NOT NULL DEFAULT 0,
    sale_count INTEGER NOT NULL DEFAULT 0,
    finalized INTEGER NOT NULL DEFAULT 0
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_z_reports_generated_at ON z_reports(generated_at)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_z_reports_shift_id ON z_reports(shift_id)"),

    required(R"(CREATE TABLE IF NOT EXISTS stock_take_sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session_number TEXT NOT NULL UNIQUE,
    status TEXT NOT NULL DEFAULT 'open',
    started_by TEXT,
    started_at TEXT NOT NULL,
    committed_at TEXT,
    cancelled_at TEXT,
    notes TEXT,
    mode TEXT NOT NULL DEFAULT 'scan'
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_stock_take_sessions_status ON stock_take_sessions(status)"),

    required(R"(CREATE TABLE IF NOT EXISTS stock_take_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session_id INTEGER NOT NULL,
    product_id INTEGER,
    product_barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    expected_qty INTEGER NOT NULL DEFAULT 0,
    counted_qty INTEGER NOT NULL DEFAULT 0,
    variance INTEGER NOT NULL DEFAULT 0,
    approved INTEGER NOT NULL DEFAULT 0,
    FOREIGN KEY (session_id) REFERENCES stock_take_sessions(id)
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_stock_take_lines_session_id ON stock_take_lines(session_id)"),
};

}  // namespace

std::span<const SchemaStep> register_and_stock_steps() { return kSteps; }

}  // namespace pos::db::base_tables
