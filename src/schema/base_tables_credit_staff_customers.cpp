// Customer credit, gift cards, PIN lock-outs, the time clock, the floor plan,
// the audit log, expenses and customers. Tables older than integer money
// keep each amount twice: the REAL column and its _cents companion, which
// older files gain here.
#include "schema/money_staff_documents_steps.hpp"

namespace pos::db::base_tables {
namespace {

constexpr SchemaStep kSteps[] = {
    required(R"(CREATE TABLE IF NOT EXISTS customer_credits (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id TEXT NOT NULL,
    customer_name TEXT NOT NULL,
    customer_phone TEXT DEFAULT '',
    credit_limit REAL NOT NULL DEFAULT 0,
    credit_limit_cents INTEGER NOT NULL DEFAULT 0,
    current_balance REAL NOT NULL DEFAULT 0,
    current_balance_cents INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'active',
    notes TEXT DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE customer_credits ADD COLUMN credit_limit_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE customer_credits ADD COLUMN current_balance_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_customer_credits_customer_id ON customer_credits(customer_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_customer_credits_status ON customer_credits(status)"),

    required(R"(CREATE TABLE IF NOT EXISTS credit_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_id INTEGER NOT NULL REFERENCES customer_credits(id),
    amount REAL NOT NULL,
    amount_cents INTEGER NOT NULL DEFAULT 0,
    type TEXT NOT NULL,
    reference TEXT DEFAULT '',
    sale_id INTEGER,
    notes TEXT DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE credit_transactions ADD COLUMN amount_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE credit_transactions ADD COLUMN recorded_by TEXT NOT NULL DEFAULT ''"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_credit_transactions_credit_id ON credit_transactions(credit_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_credit_transactions_type ON credit_transactions(type)"),

    required(R"(CREATE TABLE IF NOT EXISTS gift_cards (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    pin_hash TEXT DEFAULT '',
    initial_value REAL NOT NULL,
    initial_value_cents INTEGER NOT NULL DEFAULT 0,
    current_balance REAL NOT NULL DEFAULT 0,
    current_balance_cents INTEGER NOT NULL DEFAULT 0,
    currency TEXT NOT NULL DEFAULT 'DH',
    status TEXT NOT NULL DEFAULT 'active',
    purchaser_name TEXT DEFAULT '',
    purchaser_contact TEXT DEFAULT '',
    recipient_name TEXT DEFAULT '',
    recipient_email TEXT DEFAULT '',
    message TEXT DEFAULT '',
    expires_at TEXT DEFAULT '',
    activated_at TEXT DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE gift_cards ADD COLUMN initial_value_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE gift_cards ADD COLUMN current_balance_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("CREATE UNIQUE INDEX IF NOT EXISTS idx_gift_cards_code_hash ON gift_cards(code_hash)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_gift_cards_status ON gift_cards(status)"),

    required(R"(CREATE TABLE IF NOT EXISTS gift_card_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    card_id INTEGER NOT NULL REFERENCES gift_cards(id),
    type TEXT NOT NULL,
    amount REAL NOT NULL,
    amount_cents INTEGER NOT NULL DEFAULT 0,
    balance_after REAL NOT NULL DEFAULT 0,
    balance_after_cents INTEGER NOT NULL DEFAULT 0,
    reference TEXT DEFAULT '',
    location TEXT DEFAULT '',
    cashier TEXT DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE gift_card_transactions ADD COLUMN amount_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE gift_card_transactions ADD COLUMN balance_after_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_gift_card_transactions_card_id ON gift_card_transactions(card_id)"),

    required(R"(CREATE TABLE IF NOT EXISTS pin_lockouts (
    user_id INTEGER PRIMARY KEY REFERENCES users(id),
    failed_attempts INTEGER NOT NULL DEFAULT 0,
    locked_until TEXT,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),

    required(R"(CREATE TABLE IF NOT EXISTS time_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    user_name TEXT NOT NULL,
    entry_type TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    notes TEXT DEFAULT '',
    location TEXT DEFAULT 'POS Terminal',
    auto_clocked INTEGER NOT NULL DEFAULT 0,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_time_entries_user_id ON time_entries(user_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_time_entries_timestamp ON time_entries(timestamp DESC)"),

    required(R"(CREATE TABLE IF NOT EXISTS time_shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    user_name TEXT NOT NULL,
    clock_in TEXT NOT NULL,
    clock_out TEXT DEFAULT '',
    breaks_json TEXT DEFAULT '[]',
    total_hours REAL NOT NULL DEFAULT 0,
    break_hours REAL NOT NULL DEFAULT 0,
    work_hours REAL NOT NULL DEFAULT 0,
    overtime_hours REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'active',
    notes TEXT DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_time_shifts_user_id ON time_shifts(user_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_time_shifts_status ON time_shifts(status)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_time_shifts_clock_in ON time_shifts(clock_in DESC)"),

    required(R"(CREATE TABLE IF NOT EXISTS floors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    background_image TEXT DEFAULT ''
))"),

    required(R"(CREATE TABLE IF NOT EXISTS floor_tables (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number INTEGER NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    capacity INTEGER NOT NULL DEFAULT 4,
    shape TEXT NOT NULL DEFAULT 'square',
    status TEXT NOT NULL DEFAULT 'available',
    floor_id INTEGER NOT NULL REFERENCES floors(id),
    x REAL NOT NULL DEFAULT 10,
    y REAL NOT NULL DEFAULT 10,
    width REAL NOT NULL DEFAULT 12,
    height REAL NOT NULL DEFAULT 12,
    rotation REAL NOT NULL DEFAULT 0,
    merged_with TEXT DEFAULT '[]',
    current_order_id TEXT DEFAULT '',
    current_guests INTEGER NOT NULL DEFAULT 0,
    seated_at TEXT DEFAULT '',
    server_id INTEGER NOT NULL DEFAULT 0,
    server_name TEXT DEFAULT '',
    color TEXT DEFAULT '',
    notes TEXT DEFAULT ''
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_floor_tables_floor_id ON floor_tables(floor_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_floor_tables_status ON floor_tables(status)"),

    required(R"(CREATE TABLE IF NOT EXISTS reservations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_id INTEGER NOT NULL REFERENCES floor_tables(id),
    customer_name TEXT NOT NULL,
    customer_phone TEXT DEFAULT '',
    party_size INTEGER NOT NULL DEFAULT 1,
    reserved_date TEXT NOT NULL,
    reserved_time TEXT NOT NULL,
    reserved_at_utc TEXT NOT NULL DEFAULT '',
    timezone_name TEXT NOT NULL DEFAULT 'UTC',
    duration_minutes INTEGER NOT NULL DEFAULT 90,
    notes TEXT DEFAULT '',
    status TEXT NOT NULL DEFAULT 'pending',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE reservations ADD COLUMN reserved_at_utc TEXT NOT NULL DEFAULT ''"),
    tolerant("ALTER TABLE reservations ADD COLUMN timezone_name TEXT NOT NULL DEFAULT 'UTC'"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_reservations_date ON reservations(reserved_date)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_reservations_status ON reservations(status)"),

    required(R"(CREATE TABLE IF NOT EXISTS audit_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entry_id TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    action TEXT NOT NULL,
    user TEXT NOT NULL DEFAULT 'System',
    details TEXT NOT NULL DEFAULT '',
    entity_type TEXT,
    entity_id TEXT,
    old_value TEXT,
    new_value TEXT,
    severity TEXT NOT NULL DEFAULT 'info',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_audit_log_action ON audit_log(action)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_audit_log_timestamp ON audit_log(timestamp)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_audit_log_entity ON audit_log(entity_type, entity_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_audit_log_severity ON audit_log(severity)"),

    required(R"(CREATE TABLE IF NOT EXISTS expenses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    expense_id TEXT NOT NULL,
    date TEXT NOT NULL,
    category TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    amount REAL NOT NULL,
    amount_cents INTEGER NOT NULL DEFAULT 0,
    payment_method TEXT NOT NULL DEFAULT 'cash',
    recurring INTEGER NOT NULL DEFAULT 0,
    recurring_period TEXT,
    recurring_source_expense_id TEXT,
    generated_automatically INTEGER NOT NULL DEFAULT 0,
    notes TEXT,
    created_by TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE expenses ADD COLUMN amount_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE expenses ADD COLUMN recurring_source_expense_id TEXT"),
    tolerant("ALTER TABLE expenses ADD COLUMN generated_automatically INTEGER NOT NULL DEFAULT 0"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses(date)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_expenses_category ON expenses(category)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_expenses_recurring_source ON expenses(recurring_source_expense_id)"),
    // One generated occurrence per template and date; hand-entered expenses
    // (no source) are not limited.
    tolerant(R"(CREATE UNIQUE INDEX IF NOT EXISTS idx_expenses_recurring_unique
    ON expenses(recurring_source_expense_id, date)
    WHERE recurring_source_expense_id IS NOT NULL AND recurring_source_expense_id != '')"),

    required(R"(CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id TEXT NOT NULL,
    name TEXT NOT NULL,
    phone TEXT DEFAULT '',
    email TEXT DEFAULT '',
    address TEXT DEFAULT '',
    notes TEXT DEFAULT '',
    loyalty_points INTEGER NOT NULL DEFAULT 0,
    total_spent REAL NOT NULL DEFAULT 0,
    total_spent_cents INTEGER NOT NULL DEFAULT 0,
    total_orders INTEGER NOT NULL DEFAULT 0,
    tags TEXT DEFAULT '[]',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("ALTER TABLE customers ADD COLUMN total_spent_cents INTEGER NOT NULL DEFAULT 0"),
    tolerant("ALTER TABLE customers ADD COLUMN deleted_at TEXT"),
    tolerant("ALTER TABLE customers ADD COLUMN loyalty_barcode TEXT"),
    tolerant("ALTER TABLE customers ADD COLUMN preferred_size TEXT"),
    tolerant("ALTER TABLE customers ADD COLUMN preferred_fit TEXT"),
    tolerant("ALTER TABLE customers ADD COLUMN phones_json TEXT DEFAULT '[]'"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_customers_name ON customers(name)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_customers_phone ON customers(phone)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_customers_loyalty_barcode ON customers(loyalty_barcode)"),
};

}  // namespace

std::span<const SchemaStep> credit_staff_and_customer_steps() { return kSteps; }

}  // namespace pos::db::base_tables
