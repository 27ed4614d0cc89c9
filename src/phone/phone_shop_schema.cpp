#include "phone/phone_shop_schema.hpp"

#include <fmt/format.h>

#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_shop_import.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kSavepoint = "phone_shop_records_schema_migration";

#define POS_CHANGE_COLUMNS                                                                        \
  "version INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "     \
  "created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, " \
  "updated_by_name TEXT NOT NULL"

constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS phone_shop_intakes ("
    "id TEXT PRIMARY KEY, phone_register_id INTEGER NOT NULL UNIQUE, "
    "cosmetic_grade TEXT CHECK (cosmetic_grade IS NULL OR cosmetic_grade IN ('A','B','C','D')), "
    "cosmetic_notes TEXT NOT NULL DEFAULT '', accessories_json TEXT NOT NULL DEFAULT '{}', "
    "intake_photos_json TEXT NOT NULL DEFAULT '[]', " POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_repair_extras ("
    "id TEXT PRIMARY KEY, service_order_id TEXT NOT NULL UNIQUE, "
    "diagnostics_json TEXT NOT NULL DEFAULT '[]', pre_photos_json TEXT NOT NULL DEFAULT '[]', "
    "post_photos_json TEXT NOT NULL DEFAULT '[]', item_photo_ref TEXT, pickup_signature_ref TEXT, "
    "pickup_signed_at TEXT, variance_signature_ref TEXT, variance_signed_at TEXT, technician_id TEXT, "
    "commission_pct REAL NOT NULL DEFAULT 0 CHECK (commission_pct >= 0 AND commission_pct <= 100), "
    "spare_parts_json TEXT NOT NULL DEFAULT '[]', parts_deducted_at TEXT, insurance_json TEXT, "
    "quality_tier TEXT CHECK (quality_tier IS NULL OR quality_tier IN "
    "('oem','aftermarket_premium','aftermarket_economy','used_pull')), "
    "warranty_labor_days INTEGER, warranty_parts_days INTEGER, appointment_json TEXT, supplier_rma_json TEXT, "
    "backup_checklist_json TEXT, qc_checklist_json TEXT, " POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_technicians ("
    "id TEXT PRIMARY KEY, name TEXT NOT NULL, "
    "default_commission_pct REAL NOT NULL DEFAULT 0 CHECK (default_commission_pct >= 0 AND "
    "default_commission_pct <= 100), "
    "active INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0,1)), " POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_parts_bom_presets ("
    "id TEXT PRIMARY KEY, brand TEXT NOT NULL, model TEXT NOT NULL, parts_json TEXT NOT NULL DEFAULT '[]', "
    POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_loaners ("
    "id TEXT PRIMARY KEY, device_label TEXT NOT NULL, imei TEXT NOT NULL DEFAULT '', "
    "in_use INTEGER NOT NULL DEFAULT 0 CHECK (in_use IN (0,1)), borrower_name TEXT, borrower_phone TEXT, "
    "service_order_id TEXT, borrowed_at TEXT, expected_return TEXT, returned_at TEXT, "
    "late_fee_per_day REAL NOT NULL DEFAULT 0 CHECK (late_fee_per_day >= 0), notes TEXT NOT NULL DEFAULT '', "
    POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_supplier_rma_records ("
    "id TEXT PRIMARY KEY, supplier_name TEXT NOT NULL, item_imei_or_sku TEXT NOT NULL DEFAULT '', "
    "item_name TEXT NOT NULL DEFAULT '', rma_number TEXT NOT NULL DEFAULT '', reason TEXT NOT NULL DEFAULT '', "
    "ship_date TEXT, expected_credit_cents INTEGER NOT NULL DEFAULT 0, "
    "status TEXT NOT NULL CHECK (status IN ('pending','shipped','credited','rejected')), "
    "notes TEXT NOT NULL DEFAULT '', " POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_appointments ("
    "id TEXT PRIMARY KEY, customer_id INTEGER, customer_name TEXT NOT NULL DEFAULT '', "
    "customer_phone TEXT NOT NULL DEFAULT '', device_label TEXT NOT NULL DEFAULT '', scheduled_at TEXT NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('drop_off','pickup','consultation')), notes TEXT NOT NULL DEFAULT '', "
    "status TEXT NOT NULL CHECK (status IN ('scheduled','completed','no_show','cancelled')), "
    POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_multi_store_stock ("
    "id TEXT PRIMARY KEY, barcode TEXT NOT NULL UNIQUE, entries_json TEXT NOT NULL DEFAULT '[]', "
    POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_contracts ("
    "id TEXT PRIMARY KEY, phone_register_id INTEGER NOT NULL, "
    "language TEXT NOT NULL CHECK (language IN ('en','fr','ar')), contract_html TEXT NOT NULL, "
    "seller_signature_ref TEXT, shop_signature_ref TEXT, cin_front_photo_ref TEXT, cin_back_photo_ref TEXT, "
    "device_photo_ref TEXT, imei_verified_at TEXT, signed_at TEXT NOT NULL, "
    "contract_version INTEGER NOT NULL DEFAULT 1, " POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_operations ("
    "id TEXT PRIMARY KEY, idempotency_key TEXT NOT NULL UNIQUE, command TEXT NOT NULL, "
    "request_hash TEXT NOT NULL, entity_id TEXT, result_json TEXT NOT NULL, " POS_CHANGE_COLUMNS ");"
    "CREATE TABLE IF NOT EXISTS phone_shop_migration_quarantine ("
    "id TEXT PRIMARY KEY, migration_id TEXT NOT NULL, source_key TEXT NOT NULL, source_index INTEGER, "
    "raw_json TEXT NOT NULL, error TEXT NOT NULL, resolved_at TEXT, " POS_CHANGE_COLUMNS ", "
    "UNIQUE(migration_id, source_key, source_index));"
    "CREATE TABLE IF NOT EXISTS phone_shop_migration_state ("
    "id TEXT PRIMARY KEY, migration_id TEXT NOT NULL UNIQUE, "
    "status TEXT NOT NULL CHECK (status IN ('running','complete','needs_attention','failed')), "
    "imported_intakes INTEGER NOT NULL DEFAULT 0, imported_repairs INTEGER NOT NULL DEFAULT 0, "
    "imported_technicians INTEGER NOT NULL DEFAULT 0, imported_bom INTEGER NOT NULL DEFAULT 0, "
    "imported_loaners INTEGER NOT NULL DEFAULT 0, imported_rma INTEGER NOT NULL DEFAULT 0, "
    "imported_appointments INTEGER NOT NULL DEFAULT 0, imported_stock INTEGER NOT NULL DEFAULT 0, "
    "imported_contracts INTEGER NOT NULL DEFAULT 0, quarantined INTEGER NOT NULL DEFAULT 0, last_error TEXT, "
    POS_CHANGE_COLUMNS ");"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_intakes_page ON phone_shop_intakes(updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_intakes_phone ON phone_shop_intakes(phone_register_id);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_repairs_page ON phone_shop_repair_extras(updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_repairs_order ON phone_shop_repair_extras(service_order_id);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_tech_active ON phone_shop_technicians(active, name);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_bom_brand ON phone_shop_parts_bom_presets(brand, model);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_loaners_use ON phone_shop_loaners(in_use, updated_at DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_rma_page ON phone_shop_supplier_rma_records(updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_rma_status ON phone_shop_supplier_rma_records(status, updated_at DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_appt_page ON phone_shop_appointments(updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_appt_status ON phone_shop_appointments(status, scheduled_at);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_stock_barcode ON phone_shop_multi_store_stock(barcode);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_contracts_phone "
    "ON phone_shop_contracts(phone_register_id, contract_version DESC, signed_at DESC);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_contracts_page ON phone_shop_contracts(updated_at DESC, id DESC);";

#undef POS_CHANGE_COLUMNS

// Columns added after the tables' first form; older databases get them here.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* definition;
};
constexpr AddedColumn kAddedColumns[] = {
    {"phone_shop_contracts", "voided_at", "TEXT"},
    {"phone_shop_contracts", "void_reason", "TEXT"},
    {"phone_shop_contracts", "voided_by_id", "TEXT"},
    {"phone_shop_contracts", "voided_by_name", "TEXT"},
    {"phone_shop_contracts", "archived_at", "TEXT"},
    {"phone_shop_contracts", "archive_reason", "TEXT"},
    {"phone_shop_contracts", "archived_by_id", "TEXT"},
    {"phone_shop_contracts", "archived_by_name", "TEXT"},
    {"phone_shop_appointments", "status_reason", "TEXT"},
    {"phone_shop_loaners", "deposit_cents", "INTEGER NOT NULL DEFAULT 0"},
    {"phone_shop_loaners", "deposit_status", "TEXT NOT NULL DEFAULT 'none'"},
};

constexpr const char* kCreateBlobMeta =
    "CREATE TABLE IF NOT EXISTS phone_shop_blob_meta ("
    "id TEXT PRIMARY KEY, kind TEXT NOT NULL, path TEXT NOT NULL UNIQUE, "
    "byte_size INTEGER NOT NULL CHECK (byte_size >= 0), sha256 TEXT NOT NULL, created_at TEXT NOT NULL, "
    "created_by_id TEXT, created_by_name TEXT);"
    "CREATE INDEX IF NOT EXISTS idx_phone_shop_blob_sha ON phone_shop_blob_meta(sha256);";

constexpr const char* kFlagQuarantinedCompleteRun =
    "UPDATE phone_shop_migration_state SET status='needs_attention', "
    "last_error=COALESCE(last_error, printf('%d legacy record(s) were quarantined; review "
    "phone_shop_migration_quarantine', quarantined)), version=version+1, updated_at=?1 "
    "WHERE migration_id=?2 AND status='complete' AND quarantined>0";

constexpr const char* kFinishedStatus =
    "SELECT status FROM phone_shop_migration_state WHERE migration_id=?1 AND status IN "
    "('complete','needs_attention')";

constexpr const char* kMarkRunning =
    "INSERT INTO phone_shop_migration_state (id,migration_id,status,created_at,updated_at,created_by_id,"
    "created_by_name,updated_by_id,updated_by_name) VALUES (?1,?2,'running',?3,?3,'migration','System "
    "Migration','migration','System Migration') ON CONFLICT(migration_id) DO UPDATE SET status='running', "
    "updated_at=excluded.updated_at, updated_by_id='migration', updated_by_name='System Migration'";

constexpr const char* kCloseRun =
    "UPDATE phone_shop_migration_state SET status=?1, imported_intakes=?2, imported_repairs=?3, "
    "imported_technicians=?4, imported_bom=?5, imported_loaners=?6, imported_rma=?7, imported_appointments=?8, "
    "imported_stock=?9, imported_contracts=?10, quarantined=?11, last_error=?12, version=version+1, "
    "updated_at=?13 WHERE migration_id=?14";

Result<void> run_steps(db::Connection& c) {
  TRY(db::run_required_batch(c, kCreateTables));
  for (const AddedColumn& added : kAddedColumns) {
    TRY(db::add_column_if_missing(c, added.table, added.column, added.definition));
  }
  TRY(db::run_required_batch(c, kCreateBlobMeta));
  TRY(db::conn_execute(c, kFlagQuarantinedCompleteRun, {utc_now_rfc3339(), kPhoneShopMigrationId}));
  auto finished = TRY(db::query_optional_row(c, kFinishedStatus, {kPhoneShopMigrationId}, db::read_text));
  if (finished) return {};

  TRY(db::conn_execute(c, kMarkRunning, {new_prefixed_hex_id("psm"), kPhoneShopMigrationId, utc_now_rfc3339()}));
  PhoneShopImportCounts counts;
  TRY(import_legacy_phone_shop_records(c, counts));
  std::int64_t quarantined = TRY(db::query_row(
      c, "SELECT COUNT(*) FROM phone_shop_migration_quarantine WHERE migration_id=?1", {kPhoneShopMigrationId},
      db::read_int64));
  std::optional<std::string> last_error;
  std::string status = "complete";
  if (quarantined >= 1) {
    status = "needs_attention";
    last_error = fmt::format("{} legacy record(s) were quarantined; review phone_shop_migration_quarantine",
                             quarantined);
  }
  TRY(db::conn_execute(c, kCloseRun,
                       {status, counts.intakes, counts.repairs, counts.technicians, counts.bom, counts.loaners,
                        counts.rma, counts.appointments, counts.stock, counts.contracts, quarantined, last_error,
                        utc_now_rfc3339(), kPhoneShopMigrationId}));
  return {};
}

}  // namespace

Result<void> migrate_phone_shop_records(db::Connection& connection) {
  return db::run_in_savepoint(connection, kSavepoint, run_steps, [](const db::DbError& failed, const db::DbError& rollback) {
    return invalid_parameter(fmt::format("phone shop records migration failed: {}; rollback also failed: {}",
                                         failed.message, rollback.message));
  });
}

Result<json::Value> read_phone_shop_migration_state(db::Connection& connection) {
  constexpr const char* kSql =
      "SELECT status,imported_intakes,imported_repairs,imported_technicians,imported_bom, "
      "imported_loaners,imported_rma,imported_appointments,imported_stock,imported_contracts, "
      "quarantined,last_error,updated_at FROM phone_shop_migration_state WHERE migration_id=?1";
  auto state = TRY(db::query_optional_row(connection, kSql, {kPhoneShopMigrationId},
                                          [](const db::Row& row) -> Result<json::Value> {
    static constexpr const char* kCounters[] = {"imported_intakes", "imported_repairs", "imported_technicians",
                                               "imported_bom", "imported_loaners", "imported_rma",
                                               "imported_appointments", "imported_stock", "imported_contracts",
                                               "quarantined"};
    json::Object object;
    object.set("migration_id", json::Value(kPhoneShopMigrationId));
    object.set("status", json::Value(TRY(row.get_text(0))));
    for (int i = 0; i < 10; ++i) object.set(kCounters[i], json::Value(TRY(row.get_int64(i + 1))));
    auto last_error = TRY(row.get_optional_text(11));
    object.set("last_error", last_error ? json::Value(*last_error) : json::Value());
    object.set("updated_at", json::Value(TRY(row.get_text(12))));
    return json::Value(std::move(object));
  }));
  if (!state) return json::Value();
  return std::move(*state);
}

}  // namespace pos::phone
