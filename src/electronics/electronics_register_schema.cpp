#include "electronics/electronics_register_schema.hpp"

#include <fmt/format.h>

#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "electronics/electronics_audit.hpp"
#include "electronics/electronics_item_row.hpp"
#include "electronics/electronics_legacy_import.hpp"
#include "electronics/identity_keys.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

constexpr std::string_view kSavepoint = "electronics_register_schema_migration";

constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS electronics_register_audit ("
    "id TEXT PRIMARY KEY, electronics_id INTEGER, action TEXT NOT NULL, actor_id TEXT NOT NULL DEFAULT '', "
    "actor_name TEXT NOT NULL, at TEXT NOT NULL, reason TEXT, request_json TEXT NOT NULL DEFAULT '{}', "
    "result_json TEXT NOT NULL DEFAULT '{}', snapshot_json TEXT, created_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS electronics_migration_quarantine ("
    "id TEXT PRIMARY KEY, migration_id TEXT NOT NULL, source_key TEXT NOT NULL, source_index INTEGER, "
    "raw_json TEXT NOT NULL, error TEXT NOT NULL, resolved_at TEXT, version INTEGER NOT NULL DEFAULT 1, "
    "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, created_by_id TEXT NOT NULL, "
    "created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, updated_by_name TEXT NOT NULL, "
    "UNIQUE(migration_id, source_key, source_index));"
    "CREATE TABLE IF NOT EXISTS electronics_migration_state ("
    "id TEXT PRIMARY KEY, migration_id TEXT NOT NULL UNIQUE, "
    "status TEXT NOT NULL CHECK(status IN ('running','complete','needs_attention','failed')), "
    "imported_records INTEGER NOT NULL DEFAULT 0, imported_audit INTEGER NOT NULL DEFAULT 0, "
    "quarantined INTEGER NOT NULL DEFAULT 0, last_error TEXT, version INTEGER NOT NULL DEFAULT 1, "
    "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, created_by_id TEXT NOT NULL, "
    "created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, updated_by_name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS electronics_idempotency ("
    "id TEXT PRIMARY KEY, idempotency_key TEXT NOT NULL UNIQUE, command TEXT NOT NULL, request_hash TEXT NOT NULL, "
    "entity_id TEXT, result_json TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, "
    "updated_by_id TEXT NOT NULL, updated_by_name TEXT NOT NULL);";

// A repeated start meets "duplicate column name"; that failure is tolerated.
constexpr const char* kAddedColumns[] = {
    "ALTER TABLE electronics_register ADD COLUMN version INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE electronics_register ADD COLUMN seller_phone TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN seller_cin TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN customer_id INTEGER",
    "ALTER TABLE electronics_register ADD COLUMN supplier_id INTEGER",
    "ALTER TABLE electronics_register ADD COLUMN created_by_id TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN created_by_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN updated_by_id TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN updated_by_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN serial_norm TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN imei_norm TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN imei2_norm TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE electronics_register ADD COLUMN mac_norm TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE pending_phone_lifecycle_updates ADD COLUMN electronics_register_id INTEGER",
};

constexpr const char* kCreateIndexes =
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_electronics_serial_norm_uq ON electronics_register(serial_norm) "
    "WHERE serial_norm <> '' AND deleted_at IS NULL;"
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_electronics_imei_norm_uq ON electronics_register(imei_norm) "
    "WHERE imei_norm <> '' AND deleted_at IS NULL;"
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_electronics_imei2_norm_uq ON electronics_register(imei2_norm) "
    "WHERE imei2_norm <> '' AND deleted_at IS NULL;"
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_electronics_mac_norm_uq ON electronics_register(mac_norm) "
    "WHERE mac_norm <> '' AND deleted_at IS NULL;"
    "CREATE INDEX IF NOT EXISTS idx_electronics_page ON electronics_register(updated_at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_electronics_audit_page ON electronics_register_audit(at DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS idx_electronics_audit_device ON electronics_register_audit(electronics_id, at DESC);"
    "CREATE INDEX IF NOT EXISTS idx_pending_lifecycle_electronics "
    "ON pending_phone_lifecycle_updates(electronics_register_id);";

// The four key columns, a fixed table of our code (never input).
struct KeyColumn {
  const char* name;
  const char* live_rows_sql;
};
constexpr KeyColumn kKeyColumns[] = {
    {"serial_norm", "SELECT id, serial_norm FROM electronics_register WHERE deleted_at IS NULL AND serial_norm IS "
                    "NOT NULL AND serial_norm <> '' ORDER BY serial_norm ASC, id ASC"},
    {"imei_norm", "SELECT id, imei_norm FROM electronics_register WHERE deleted_at IS NULL AND imei_norm IS NOT "
                  "NULL AND imei_norm <> '' ORDER BY imei_norm ASC, id ASC"},
    {"imei2_norm", "SELECT id, imei2_norm FROM electronics_register WHERE deleted_at IS NULL AND imei2_norm IS NOT "
                   "NULL AND imei2_norm <> '' ORDER BY imei2_norm ASC, id ASC"},
    {"mac_norm", "SELECT id, mac_norm FROM electronics_register WHERE deleted_at IS NULL AND mac_norm IS NOT NULL "
                 "AND mac_norm <> '' ORDER BY mac_norm ASC, id ASC"},
};

Result<void> recompute_identity_keys(db::Connection& c) {
  struct Identity {
    std::int64_t id;
    std::string imei, imei2, serial, mac;
  };
  // Old rows may hold NULL in columns that are NOT NULL today; read them as
  // empty so one such row cannot stop the set-up.
  auto rows = TRY(db::query_rows(c, "SELECT id, imei, imei2, serial_number, mac_address FROM electronics_register", {},
                                 [](const db::Row& row) -> Result<Identity> {
    auto text = [&](int i) -> Result<std::string> { return TRY(row.get_optional_text(i)).value_or(""); };
    return Identity{TRY(row.get_int64(0)), TRY(text(1)), TRY(text(2)), TRY(text(3)), TRY(text(4))};
  }));
  auto update = TRY(db::conn_prepare(
      c, "UPDATE electronics_register SET serial_norm=?1, imei_norm=?2, imei2_norm=?3, mac_norm=?4 WHERE id=?5"));
  for (const auto& row : rows) {
    TRY(update.execute({normalize_serial(row.serial), normalize_imei(row.imei), normalize_imei(row.imei2),
                        normalize_mac(row.mac), row.id}));
  }
  return {};
}

const ElectronicsActor kMigrationActor{"migration", "System Migration"};

// The item's record for the trail; an older row that no longer reads as a
// record is shown as null rather than stopping start-up.
json::Value record_or_null(db::Connection& c, std::int64_t id) {
  auto record = fetch_electronics_record(c, id);
  if (!record || !*record) return json::Value();
  return electronics_record_value(**record);
}

Result<void> resolve_live_duplicates(db::Connection& c) {
  for (const auto& column : kKeyColumns) {
    struct Keyed {
      std::int64_t id;
      std::string key;
    };
    auto rows = TRY(db::query_rows(c, column.live_rows_sql, {}, [](const db::Row& row) -> Result<Keyed> {
      return Keyed{TRY(row.get_int64(0)), TRY(row.get_text(1))};
    }));
    std::optional<Keyed> kept;
    for (const auto& row : rows) {
      if (!kept || kept->key != row.key) {
        kept = row;
        continue;
      }
      const json::Value before = record_or_null(c, row.id);
      const std::string now = phone::utc_now_rfc3339();
      const std::string reason = fmt::format("duplicate active {}; kept id {}", column.name, kept->id);
      const auto changed = TRY(db::conn_execute(c,
                                                "UPDATE electronics_register SET deleted_at=?1, updated_at=?1, "
                                                "deleted_by='migration', deleted_reason=?2 WHERE id=?3 AND "
                                                "deleted_at IS NULL",
                                                {now, reason, row.id}));
      const json::Value raw = json::Value::object({
          {"id", json::Value(row.id)},
          {"kept_id", json::Value(kept->id)},
          {"norm", json::Value(row.key)},
          {"norm_column", json::Value(column.name)},
      });
      TRY(quarantine_electronics_value(c, "electronics_register_duplicate_norm", row.id, raw,
                                       fmt::format("soft-deleted duplicate active {}={}", column.name, row.key)));
      // The deletion is a change of the item like any other: the trail shows
      // who removed it, why, and the item before and after.
      if (changed == 1)
        TRY(write_electronics_audit(c, row.id, "update", kMigrationActor, reason, raw, record_or_null(c, row.id),
                                    before));
    }
  }
  return {};
}

Result<void> run_steps(db::Connection& c) {
  TRY(db::run_required_batch(c, kCreateTables));
  for (const char* sql : kAddedColumns) TRY(db::run_tolerant(c, sql));
  TRY(recompute_identity_keys(c));
  TRY(resolve_live_duplicates(c));
  TRY(db::run_required_batch(c, kCreateIndexes));
  return run_electronics_legacy_migration(c);
}

Result<std::optional<std::int64_t>> first_id(db::Connection& c, std::string_view sql, std::string_view key) {
  return db::query_optional_row(c, sql, {key}, db::read_int64);
}

}  // namespace

Result<void> migrate_electronics_register(db::Connection& connection) {
  return db::run_in_savepoint(connection, kSavepoint, run_steps, [](const db::DbError& failed, const db::DbError& rollback) {
    return db::DbError(fmt::format("electronics register migration failed: {}; rollback also failed: {}",
                                   failed.message, rollback.message),
                       ErrorKind::Database);
  });
}

Result<void> upsert_electronics_quarantine(db::Connection& connection, std::string_view source_key,
                                           std::optional<std::int64_t> source_index, std::string_view raw_json,
                                           std::string_view error) {
  TRY(db::conn_execute(
      connection,
      "INSERT INTO electronics_migration_quarantine (id, migration_id, source_key, source_index, raw_json, error, "
      "created_at, updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, 'migration', 'System Migration', 'migration', 'System Migration') "
      "ON CONFLICT(migration_id, source_key, source_index) DO UPDATE SET raw_json=excluded.raw_json, "
      "error=excluded.error, updated_at=excluded.updated_at, version=version+1",
      {phone::new_prefixed_hex_id("eq"), kElectronicsMigrationId, source_key, source_index, raw_json, error,
       phone::utc_now_rfc3339()}));
  return {};
}

Result<void> quarantine_electronics_value(db::Connection& connection, std::string_view source_key,
                                          std::optional<std::int64_t> source_index, const json::Value& value,
                                          std::string_view error) {
  return upsert_electronics_quarantine(connection, source_key, source_index, phone::compact_json(value), error);
}

Result<std::optional<std::int64_t>> find_electronics_id_by_identifier(db::Connection& c,
                                                                      std::string_view identifier) {
  std::string_view trimmed = phone::trim_unicode(identifier);
  if (trimmed.empty()) return std::optional<std::int64_t>();
  std::string imei = normalize_imei(trimmed);
  if (!imei.empty()) {
    auto found = TRY(first_id(c,
                              // "<> ''" as in the unique partial indexes, so they serve
                              // the lookup instead of a scan of the register.
                              "SELECT id FROM electronics_register WHERE (imei_norm=?1 AND imei_norm<>'' AND "
                              "deleted_at IS NULL) OR (imei2_norm=?1 AND imei2_norm<>'' AND deleted_at IS NULL) "
                              "LIMIT 1",
                              imei));
    if (found) return found;
  }
  std::string serial = normalize_serial(trimmed);
  if (!serial.empty()) {
    auto found = TRY(first_id(
        c, "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND serial_norm=?1 AND "
           "serial_norm<>'' LIMIT 1", serial));
    if (found) return found;
  }
  std::string mac = normalize_mac(trimmed);
  if (!mac.empty()) {
    auto found =
        TRY(first_id(c, "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND mac_norm=?1 AND "
                      "mac_norm<>'' LIMIT 1", mac));
    if (found) return found;
  }
  auto ids = TRY(db::query_rows(
      c, "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND product_barcode=?1 ORDER BY id ASC",
      {trimmed}, db::read_int64));
  if (ids.empty()) return std::optional<std::int64_t>();
  if (ids.size() > 1)
    return phone::refuse(
        fmt::format("ambiguous electronics barcode '{}': {} active records", trimmed, ids.size()));
  return std::optional<std::int64_t>(ids.front());
}

}  // namespace pos::electronics
