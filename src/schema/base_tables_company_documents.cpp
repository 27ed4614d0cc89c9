// The company profile that commercial documents carry, and the commercial
// document family. These tables hold money in integer cents only, and the
// document tables refer to a document by its text public_id.
#include "schema/money_staff_documents_steps.hpp"

namespace pos::db::base_tables {
namespace {

constexpr SchemaStep kSteps[] = {
    // A single row: the CHECK keeps a second profile out.
    required(R"(CREATE TABLE IF NOT EXISTS moroccan_company_profile (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    business_name TEXT NOT NULL DEFAULT '',
    legal_form TEXT NOT NULL DEFAULT 'SARL',
    ice TEXT NOT NULL DEFAULT '',
    if_number TEXT NOT NULL DEFAULT '',
    rc TEXT NOT NULL DEFAULT '',
    tp TEXT NOT NULL DEFAULT '',
    cnss TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT 'Morocco',
    phone TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    tax_regime TEXT NOT NULL DEFAULT 'real',
    auto_entrepreneur_mode INTEGER NOT NULL DEFAULT 0,
    legal_mentions TEXT NOT NULL DEFAULT '',
    invoice_prefix TEXT NOT NULL DEFAULT 'FAC',
    quote_prefix TEXT NOT NULL DEFAULT 'DEV',
    delivery_note_prefix TEXT NOT NULL DEFAULT 'BL',
    credit_note_prefix TEXT NOT NULL DEFAULT 'AV',
    bca_prefix TEXT NOT NULL DEFAULT 'BCA',
    br_prefix TEXT NOT NULL DEFAULT 'BR',
    faf_prefix TEXT NOT NULL DEFAULT 'FAF',
    avf_prefix TEXT NOT NULL DEFAULT 'AVF',
    sale_account_code TEXT NOT NULL DEFAULT '7111',
    purchase_account_code TEXT NOT NULL DEFAULT '6111',
    receivable_account_code TEXT NOT NULL DEFAULT '3421',
    payable_account_code TEXT NOT NULL DEFAULT '4411',
    bank_account_code TEXT NOT NULL DEFAULT '5141',
    vat_collect_account_code TEXT NOT NULL DEFAULT '4455',
    vat_deduct_account_code TEXT NOT NULL DEFAULT '3455',
    ras_enabled INTEGER NOT NULL DEFAULT 0,
    ras_rate_percent REAL NOT NULL DEFAULT 10,
    ras_attestation_number TEXT NOT NULL DEFAULT '',
    ras_attestation_expiry TEXT NOT NULL DEFAULT '',
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    // OR IGNORE: a profile the shop has edited is never reset.
    tolerant(R"(INSERT OR IGNORE INTO moroccan_company_profile (
    id, business_name, legal_form, country, invoice_prefix, quote_prefix, delivery_note_prefix,
    credit_note_prefix, bca_prefix, br_prefix, faf_prefix, avf_prefix, sale_account_code,
    purchase_account_code, receivable_account_code, payable_account_code, bank_account_code,
    vat_collect_account_code, vat_deduct_account_code, ras_rate_percent
) VALUES (
    1, '', 'SARL', 'Morocco', 'FAC', 'DEV', 'BL', 'AV', 'BCA', 'BR', 'FAF', 'AVF', '7111',
    '6111', '3421', '4411', '5141', '4455', '3455', 10
))"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_document_sequences (
    sequence_key TEXT PRIMARY KEY,
    next_number INTEGER NOT NULL DEFAULT 1,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    kind TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'draft',
    party_role TEXT NOT NULL,
    party_id TEXT NOT NULL DEFAULT '',
    party_name TEXT NOT NULL,
    document_number TEXT NOT NULL UNIQUE,
    currency TEXT NOT NULL DEFAULT 'DH',
    issued_at TEXT NOT NULL,
    due_at TEXT,
    valid_until TEXT,
    linked_document_id TEXT,
    source_document_id TEXT,
    attachment_path TEXT,
    subtotal_cents INTEGER NOT NULL DEFAULT 0,
    discount_cents INTEGER NOT NULL DEFAULT 0,
    vat_0_cents INTEGER NOT NULL DEFAULT 0,
    vat_7_cents INTEGER NOT NULL DEFAULT 0,
    vat_10_cents INTEGER NOT NULL DEFAULT 0,
    vat_14_cents INTEGER NOT NULL DEFAULT 0,
    vat_20_cents INTEGER NOT NULL DEFAULT 0,
    total_cents INTEGER NOT NULL DEFAULT 0,
    paid_cents INTEGER NOT NULL DEFAULT 0,
    balance_due_cents INTEGER NOT NULL DEFAULT 0,
    legal_mentions TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    payment_schedule_json TEXT NOT NULL DEFAULT '[]',
    party_snapshot_json TEXT NOT NULL DEFAULT '{}',
    company_snapshot_json TEXT NOT NULL DEFAULT '{}',
    locked_at TEXT,
    deleted_at TEXT,
    created_by TEXT NOT NULL DEFAULT 'system',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_documents_kind ON commercial_documents(kind)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_documents_status ON commercial_documents(status)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_documents_party ON commercial_documents(party_role, party_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_documents_issued_at ON commercial_documents(issued_at)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_documents_due_at ON commercial_documents(due_at)"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_document_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_public_id TEXT NOT NULL REFERENCES commercial_documents(public_id) ON DELETE CASCADE,
    line_order INTEGER NOT NULL DEFAULT 0,
    description TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 0,
    unit_price_cents INTEGER NOT NULL DEFAULT 0,
    discount_cents INTEGER NOT NULL DEFAULT 0,
    vat_rate INTEGER NOT NULL DEFAULT 20,
    total_cents INTEGER NOT NULL DEFAULT 0
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_document_lines_doc ON commercial_document_lines(document_public_id)"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_document_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_public_id TEXT NOT NULL REFERENCES commercial_documents(public_id) ON DELETE CASCADE,
    payment_date TEXT NOT NULL,
    payment_method TEXT NOT NULL DEFAULT 'bank',
    reference TEXT NOT NULL DEFAULT '',
    amount_cents INTEGER NOT NULL DEFAULT 0,
    notes TEXT NOT NULL DEFAULT '',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_document_payments_doc ON commercial_document_payments(document_public_id)"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_document_activity (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_public_id TEXT NOT NULL REFERENCES commercial_documents(public_id) ON DELETE CASCADE,
    action TEXT NOT NULL,
    actor TEXT NOT NULL DEFAULT 'system',
    summary TEXT NOT NULL DEFAULT '',
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_doc_activity_doc ON commercial_document_activity(document_public_id, created_at DESC)"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_recurring_documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    template_kind TEXT NOT NULL,
    party_role TEXT NOT NULL,
    party_id TEXT NOT NULL DEFAULT '',
    party_name TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    cadence TEXT NOT NULL DEFAULT 'monthly',
    interval_count INTEGER NOT NULL DEFAULT 1,
    next_run_date TEXT NOT NULL,
    end_date TEXT,
    last_run_at TEXT,
    last_document_public_id TEXT,
    status TEXT NOT NULL DEFAULT 'active',
    payload_json TEXT NOT NULL DEFAULT '{}',
    created_by TEXT NOT NULL DEFAULT 'system',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_recurring_status ON commercial_recurring_documents(status, next_run_date)"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_reminder_rules (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    "trigger" TEXT NOT NULL DEFAULT 'after_due',
    offset_days INTEGER NOT NULL DEFAULT 0,
    channel TEXT NOT NULL DEFAULT 'email',
    tone TEXT NOT NULL DEFAULT 'neutral',
    subject TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '',
    active INTEGER NOT NULL DEFAULT 1,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_reminder_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_public_id TEXT NOT NULL REFERENCES commercial_documents(public_id) ON DELETE CASCADE,
    rule_public_id TEXT,
    channel TEXT NOT NULL DEFAULT 'manual',
    tone TEXT NOT NULL DEFAULT 'neutral',
    subject TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '',
    sent_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_reminder_log_doc ON commercial_reminder_log(document_public_id, sent_at DESC)"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_partners (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    role TEXT NOT NULL DEFAULT 'customer',
    legal_name TEXT NOT NULL,
    trade_name TEXT NOT NULL DEFAULT '',
    legal_form TEXT NOT NULL DEFAULT 'SARL',
    ice TEXT NOT NULL DEFAULT '',
    if_number TEXT NOT NULL DEFAULT '',
    rc TEXT NOT NULL DEFAULT '',
    tp TEXT NOT NULL DEFAULT '',
    cnss TEXT NOT NULL DEFAULT '',
    vat_regime TEXT NOT NULL DEFAULT 'real',
    contact_name TEXT NOT NULL DEFAULT '',
    contact_role TEXT NOT NULL DEFAULT '',
    phone TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    website TEXT NOT NULL DEFAULT '',
    billing_address TEXT NOT NULL DEFAULT '',
    billing_city TEXT NOT NULL DEFAULT '',
    billing_country TEXT NOT NULL DEFAULT 'Morocco',
    shipping_address TEXT NOT NULL DEFAULT '',
    shipping_city TEXT NOT NULL DEFAULT '',
    shipping_country TEXT NOT NULL DEFAULT 'Morocco',
    payment_terms_days INTEGER NOT NULL DEFAULT 30,
    payment_method_default TEXT NOT NULL DEFAULT 'bank_transfer',
    credit_limit_cents INTEGER NOT NULL DEFAULT 0,
    discount_percent REAL NOT NULL DEFAULT 0,
    ras_applies INTEGER NOT NULL DEFAULT 0,
    bank_name TEXT NOT NULL DEFAULT '',
    bank_rib TEXT NOT NULL DEFAULT '',
    iban TEXT NOT NULL DEFAULT '',
    swift TEXT NOT NULL DEFAULT '',
    accounting_code TEXT NOT NULL DEFAULT '',
    tags TEXT NOT NULL DEFAULT '[]',
    notes TEXT NOT NULL DEFAULT '',
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    deleted_at TEXT
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_partners_role ON commercial_partners(role)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_partners_legal_name ON commercial_partners(legal_name)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_partners_ice ON commercial_partners(ice)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_commercial_partners_active ON commercial_partners(is_active, deleted_at)"),

    required(R"(CREATE TABLE IF NOT EXISTS commercial_document_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    applies_to TEXT NOT NULL DEFAULT 'invoice',
    accent_color TEXT NOT NULL DEFAULT '#1eaaff',
    logo_data_url TEXT NOT NULL DEFAULT '',
    header_html TEXT NOT NULL DEFAULT '',
    footer_html TEXT NOT NULL DEFAULT '',
    show_legal_block INTEGER NOT NULL DEFAULT 1,
    is_default INTEGER NOT NULL DEFAULT 0,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
};

}  // namespace

std::span<const SchemaStep> company_and_document_steps() { return kSteps; }

}  // namespace pos::db::base_tables
