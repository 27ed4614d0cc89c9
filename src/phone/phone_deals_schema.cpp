#include "phone/phone_deals_schema.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_deals_import.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kSavepoint = "phone_deals_schema_migration";

#define POS_COMMON                                                                                 \
  "version INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "     \
  "created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, " \
  "updated_by_name TEXT NOT NULL"

#define POS_STATE_COLUMNS                                                                           \
  "id TEXT PRIMARY KEY, migration_id TEXT NOT NULL UNIQUE, "                                      \
  "status TEXT NOT NULL CHECK (status IN ('running','complete','needs_attention','failed')), "  \
  "imported_deals INTEGER NOT NULL DEFAULT 0, imported_limits INTEGER NOT NULL DEFAULT 0, "     \
  "quarantined INTEGER NOT NULL DEFAULT 0, last_error TEXT, " POS_COMMON

constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS phone_deal_reference_sequence ("
    "id TEXT PRIMARY KEY, next_value INTEGER NOT NULL CHECK (next_value > 0), " POS_COMMON ");"
    "CREATE TABLE IF NOT EXISTS phone_deal_parties ("
    "id TEXT PRIMARY KEY, party_key TEXT NOT NULL, kind TEXT NOT NULL CHECK (kind IN ('customer','supplier')), "
    "name TEXT NOT NULL, phone TEXT NOT NULL DEFAULT '', cin TEXT NOT NULL DEFAULT '', " POS_COMMON ");"
    "CREATE TABLE IF NOT EXISTS phone_deals ("
    "id TEXT PRIMARY KEY, ref TEXT NOT NULL UNIQUE, "
    "kind TEXT NOT NULL CHECK (kind IN ('purchase','exchange','consignment','supply')), "
    "status TEXT NOT NULL CHECK (status IN ('draft','open','settled','reversed','cancelled')), "
    "party_id TEXT NOT NULL REFERENCES phone_deal_parties(id), currency TEXT NOT NULL, "
    "notes TEXT NOT NULL DEFAULT '', operator TEXT NOT NULL, credit_id INTEGER REFERENCES customer_credits(id), "
    "settled_at TEXT, reversed_at TEXT, reversal_reason TEXT, archived_at TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, create_idempotency_key TEXT UNIQUE, created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, "
    "updated_by_id TEXT NOT NULL, updated_by_name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS phone_deal_lines ("
    "id TEXT PRIMARY KEY, deal_id TEXT NOT NULL REFERENCES phone_deals(id) ON DELETE RESTRICT, "
    "line_order INTEGER NOT NULL, side TEXT NOT NULL CHECK (side IN ('in','out')), "
    "kind TEXT NOT NULL CHECK (kind IN ('phone','product','repair','other')), label TEXT NOT NULL, "
    "value_cents INTEGER NOT NULL CHECK (value_cents >= 0), qty INTEGER NOT NULL CHECK (qty > 0), "
    "phone_register_id INTEGER, product_barcode TEXT, service_order_id TEXT, "
    "destination TEXT CHECK (destination IS NULL OR destination IN ('resale','parts')), imei TEXT, grade TEXT, "
    "ownership_state TEXT NOT NULL DEFAULT 'agreed', " POS_COMMON ", UNIQUE(deal_id, line_order));"
    "CREATE TABLE IF NOT EXISTS phone_deal_settlements ("
    "id TEXT PRIMARY KEY, deal_id TEXT NOT NULL REFERENCES phone_deals(id) ON DELETE RESTRICT, "
    "settlement_order INTEGER NOT NULL, direction TEXT NOT NULL CHECK (direction IN ('in','out')), "
    "method TEXT NOT NULL CHECK (method IN "
    "('cash','card','store_credit','account','installments','cheque','voucher')), "
    "amount_cents INTEGER NOT NULL CHECK (amount_cents > 0), "
    "paid_cents INTEGER NOT NULL DEFAULT 0 CHECK (paid_cents >= 0 AND paid_cents <= amount_cents), "
    "due_date TEXT, expires_at TEXT, pay_as_sold INTEGER NOT NULL DEFAULT 0 CHECK (pay_as_sold IN (0,1)), "
    "note TEXT NOT NULL DEFAULT '', cheque_number TEXT, cheque_bank TEXT, cheque_due_date TEXT, "
    "cheque_status TEXT CHECK (cheque_status IS NULL OR cheque_status IN ('pending','cashed','bounced')), "
    "cheque_bounced_reason TEXT, " POS_COMMON ", UNIQUE(deal_id, settlement_order));"
    "CREATE TABLE IF NOT EXISTS phone_deal_installment_slices ("
    "id TEXT PRIMARY KEY, settlement_id TEXT NOT NULL REFERENCES phone_deal_settlements(id) ON DELETE RESTRICT, "
    "slice_order INTEGER NOT NULL, due_date TEXT NOT NULL, amount_cents INTEGER NOT NULL CHECK (amount_cents > 0), "
    "paid_cents INTEGER NOT NULL DEFAULT 0 CHECK (paid_cents >= 0 AND paid_cents <= amount_cents), "
    "paid_at TEXT, " POS_COMMON ", UNIQUE(settlement_id, slice_order));"
    "CREATE TABLE IF NOT EXISTS phone_deal_payments ("
    "id TEXT PRIMARY KEY, deal_id TEXT NOT NULL REFERENCES phone_deals(id) ON DELETE RESTRICT, "
    "settlement_id TEXT NOT NULL REFERENCES phone_deal_settlements(id) ON DELETE RESTRICT, "
    "amount_cents INTEGER NOT NULL CHECK (amount_cents > 0), note TEXT NOT NULL DEFAULT '', "
    "idempotency_key TEXT UNIQUE, " POS_COMMON ");"
    "CREATE TABLE IF NOT EXISTS phone_deal_holdbacks ("
    "id TEXT PRIMARY KEY, deal_id TEXT NOT NULL UNIQUE REFERENCES phone_deals(id) ON DELETE RESTRICT, "
    "amount_cents INTEGER NOT NULL CHECK (amount_cents > 0), release_after TEXT NOT NULL, "
    "reason TEXT NOT NULL CHECK (reason IN ('icloud','frp','carrier','theft_check','other')), "
    "released_at TEXT, forfeited_at TEXT, note TEXT NOT NULL DEFAULT '', operation_idempotency_key TEXT UNIQUE, "
    POS_COMMON ", CHECK (released_at IS NULL OR forfeited_at IS NULL));"
    "CREATE TABLE IF NOT EXISTS phone_deal_consignments ("
    "id TEXT PRIMARY KEY, deal_id TEXT NOT NULL UNIQUE REFERENCES phone_deals(id) ON DELETE RESTRICT, "
    "payout_mode TEXT NOT NULL CHECK (payout_mode IN ('fixed','commission','above')), "
    "owner_amount_cents INTEGER, shop_pct_basis_points INTEGER, owner_floor_cents INTEGER, deadline TEXT, "
    "ask_price_cents INTEGER NOT NULL CHECK (ask_price_cents >= 0), sold_at TEXT, sold_price_cents INTEGER, "
    "sold_sale_id INTEGER, owner_share_cents INTEGER, owner_paid_at TEXT, returned_at TEXT, revoked_at TEXT, "
    "operation_idempotency_key TEXT UNIQUE, " POS_COMMON ");"
    "CREATE TABLE IF NOT EXISTS phone_deal_collateral ("
    "id TEXT PRIMARY KEY, deal_id TEXT NOT NULL UNIQUE REFERENCES phone_deals(id) ON DELETE RESTRICT, "
    "kind TEXT NOT NULL CHECK (kind IN ('cin_copy','cheque','device','other')), description TEXT NOT NULL, "
    "blob_ref TEXT, returned_at TEXT, " POS_COMMON ");"
    "CREATE TABLE IF NOT EXISTS phone_party_credit_limits ("
    "id TEXT PRIMARY KEY, party_key TEXT NOT NULL UNIQUE, "
    "max_we_owe_cents INTEGER NOT NULL DEFAULT 0 CHECK (max_we_owe_cents >= 0), "
    "max_they_owe_cents INTEGER NOT NULL DEFAULT 0 CHECK (max_they_owe_cents >= 0), "
    "version INTEGER NOT NULL DEFAULT 1, idempotency_key TEXT UNIQUE, created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, "
    "updated_by_id TEXT NOT NULL, updated_by_name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS phone_deal_operations ("
    "id TEXT PRIMARY KEY, idempotency_key TEXT NOT NULL UNIQUE, command TEXT NOT NULL, request_hash TEXT NOT NULL, "
    "deal_id TEXT, result_json TEXT NOT NULL, " POS_COMMON ");"
    "CREATE TABLE IF NOT EXISTS phone_deal_ledger_links ("
    "id TEXT PRIMARY KEY, deal_id TEXT NOT NULL REFERENCES phone_deals(id) ON DELETE RESTRICT, "
    "source_type TEXT NOT NULL, source_id TEXT NOT NULL, "
    "credit_transaction_id INTEGER NOT NULL REFERENCES credit_transactions(id), "
    "signed_amount_cents INTEGER NOT NULL CHECK (signed_amount_cents <> 0), "
    "reversed_by_link_id TEXT REFERENCES phone_deal_ledger_links(id), idempotency_key TEXT UNIQUE, " POS_COMMON
    ", UNIQUE(source_type, source_id, credit_transaction_id));"
    "CREATE TABLE IF NOT EXISTS phone_deal_migration_quarantine ("
    "id TEXT PRIMARY KEY, migration_id TEXT NOT NULL, source_key TEXT NOT NULL, source_index INTEGER, "
    "raw_json TEXT NOT NULL, error TEXT NOT NULL, resolved_at TEXT, " POS_COMMON
    ", UNIQUE(migration_id, source_key, source_index));"
    "CREATE TABLE IF NOT EXISTS phone_deal_migration_state (" POS_STATE_COLUMNS ");"
    "CREATE INDEX IF NOT EXISTS idx_phone_deal_parties_key ON phone_deal_parties(party_key);"
    "CREATE INDEX IF NOT EXISTS idx_phone_deals_page ON phone_deals(updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_deals_status_page ON phone_deals(status, updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_deals_party_page ON phone_deals(party_id, updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_lines_deal ON phone_deal_lines(deal_id, line_order);"
    "CREATE INDEX IF NOT EXISTS idx_phone_lines_phone ON phone_deal_lines(phone_register_id);"
    "CREATE INDEX IF NOT EXISTS idx_phone_lines_barcode ON phone_deal_lines(product_barcode);"
    "CREATE INDEX IF NOT EXISTS idx_phone_settlements_deal ON phone_deal_settlements(deal_id, settlement_order);"
    "CREATE INDEX IF NOT EXISTS idx_phone_settlements_due ON phone_deal_settlements(due_date, deal_id) "
    "WHERE paid_cents < amount_cents;"
    "CREATE INDEX IF NOT EXISTS idx_phone_slices_due ON phone_deal_installment_slices(due_date, settlement_id) "
    "WHERE paid_cents < amount_cents;"
    "CREATE INDEX IF NOT EXISTS idx_phone_payments_settlement ON phone_deal_payments(settlement_id, created_at);"
    "CREATE INDEX IF NOT EXISTS idx_phone_holdbacks_due ON phone_deal_holdbacks(release_after, deal_id) "
    "WHERE released_at IS NULL AND forfeited_at IS NULL;"
    "CREATE INDEX IF NOT EXISTS idx_phone_consignments_active ON phone_deal_consignments(created_at DESC, id DESC) "
    "WHERE returned_at IS NULL AND owner_paid_at IS NULL;"
    "CREATE INDEX IF NOT EXISTS idx_phone_ledger_deal ON phone_deal_ledger_links(deal_id, created_at);";

constexpr const char* kCreateUnarchivedIndexes =
    "CREATE INDEX IF NOT EXISTS idx_phone_deals_unarchived_page ON phone_deals(updated_at DESC, id DESC) "
    "WHERE archived_at IS NULL;"
    "CREATE INDEX IF NOT EXISTS idx_phone_deals_party_unarchived_page "
    "ON phone_deals(party_id, updated_at DESC, id DESC) WHERE archived_at IS NULL;"
    "CREATE INDEX IF NOT EXISTS idx_phone_deals_open_due_page ON phone_deals(updated_at DESC, id DESC) "
    "WHERE status='open' AND archived_at IS NULL;";

// Rebuilds an older state table whose status check lacks "needs_attention".
constexpr const char* kWidenStateTable =
    "CREATE TABLE phone_deal_migration_state_status_upgrade (" POS_STATE_COLUMNS ");"
    "INSERT INTO phone_deal_migration_state_status_upgrade SELECT * FROM phone_deal_migration_state;"
    "DROP TABLE phone_deal_migration_state;"
    "ALTER TABLE phone_deal_migration_state_status_upgrade RENAME TO phone_deal_migration_state;";

#undef POS_STATE_COLUMNS
#undef POS_COMMON

constexpr const char* kRepairCompleteWithQuarantine =
    "UPDATE phone_deal_migration_state SET status='needs_attention', "
    "last_error=COALESCE(last_error, printf('%d legacy record(s) were quarantined; review "
    "phone_deal_migration_quarantine', quarantined)), version=version+1, updated_at=?1 "
    "WHERE migration_id=?2 AND status='complete' AND quarantined>0";

Result<std::string> stored_table_sql(db::Connection& c, std::string_view table) {
  auto sql = TRY(db::query_optional_row(c, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?1", {table},
                                        db::read_optional_text));
  return sql && *sql ? **sql : std::string();
}

Result<void> run_steps(db::Connection& c) {
  TRY(db::conn_execute_batch(c, kCreateTables));

  std::string parties = TRY(stored_table_sql(c, "phone_deal_parties"));
  std::transform(parties.begin(), parties.end(), parties.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  if (parties.find("PARTY_KEY TEXT NOT NULL UNIQUE") != std::string::npos)
    return refuse(
        "unsupported pre-v77 phone_deal_parties schema detected; restore the pre-migration database backup before "
        "upgrading");

  auto archived = TRY(db::query_row(
      c, "SELECT COUNT(*) FROM pragma_table_info('phone_deals') WHERE name='archived_at'", {}, db::read_int64));
  if (archived == 0) TRY(db::conn_execute_no_params(c, "ALTER TABLE phone_deals ADD COLUMN archived_at TEXT"));
  TRY(db::conn_execute_batch(c, kCreateUnarchivedIndexes));

  std::string state = TRY(stored_table_sql(c, "phone_deal_migration_state"));
  if (state.find("needs_attention") == std::string::npos) TRY(db::conn_execute_batch(c, kWidenStateTable));

  TRY(db::conn_execute(c, kRepairCompleteWithQuarantine, {utc_now_rfc3339(), kPhoneDealMigrationId}));

  auto refs = TRY(db::query_rows(c, "SELECT ref FROM phone_deals", {}, db::read_text));
  for (const auto& ref : refs) TRY(advance_deal_reference_sequence(c, ref));

  return run_legacy_deal_import(c);
}

}  // namespace

Result<void> advance_deal_reference_sequence(db::Connection& connection, std::string_view reference) {
  if (!reference.starts_with("D-")) return {};
  std::string_view digits = reference.substr(2);
  if (digits.size() < 4) return {};
  if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return {};
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return {};
  if (number == std::numeric_limits<std::int64_t>::max()) return refuse("legacy deal reference sequence overflow");
  TRY(db::conn_execute(
      connection,
      "INSERT INTO phone_deal_reference_sequence (id,next_value,created_at,updated_at,created_by_id,"
      "created_by_name,updated_by_id,updated_by_name) VALUES ('default',?1,?2,?2,'migration','System Migration',"
      "'migration','System Migration') ON CONFLICT(id) DO UPDATE SET next_value=excluded.next_value, "
      "version=version+1, updated_at=excluded.updated_at, updated_by_id=excluded.updated_by_id, "
      "updated_by_name=excluded.updated_by_name WHERE excluded.next_value > phone_deal_reference_sequence.next_value",
      {number + 1, utc_now_rfc3339()}));
  return {};
}

std::string resolve_scan_as_of(std::optional<std::string_view> as_of, std::chrono::system_clock::time_point now) {
  std::string_view trimmed = as_of ? trim_unicode(*as_of) : std::string_view();
  if (!trimmed.empty()) return std::string(trimmed);
  return rfc3339_utc(now);
}

Result<void> migrate_phone_deals(db::Connection& connection) {
  return db::run_in_savepoint(connection, kSavepoint, run_steps, [](const db::DbError& failed, const db::DbError& rollback) {
    return invalid_parameter(
        fmt::format("phone deal migration failed: {}; rollback also failed: {}", failed.message, rollback.message));
  });
}

}  // namespace pos::phone
