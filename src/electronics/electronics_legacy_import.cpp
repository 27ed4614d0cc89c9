#include "electronics/electronics_legacy_import.hpp"

#include <cctype>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "db/value_helpers.hpp"
#include "db/statement.hpp"
#include "electronics/electronics_register_schema.hpp"
#include "electronics/identity_keys.hpp"
#include "json/json.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

using phone::json_get_i64_lenient;
using phone::json_get_optional_text;
using phone::json_get_trimmed_str;


// Cents of an amount in currency units: half away from zero, saturating.
std::optional<std::int64_t> to_cents(std::optional<double> amount) {
  if (!amount) return std::nullopt;
  return db::amount_to_cents(*amount);
}

Result<bool> live_key_exists(db::Connection& c, const char* column, const std::string& key) {
  if (key.empty()) return false;
  // `column` comes from the fixed list in insert_legacy_electronics_record;
  // "<> ''" lets SQLite use the column's unique partial index.
  auto found = TRY(db::query_optional_row(
      c,
      fmt::format("SELECT 1 FROM electronics_register WHERE {0}=?1 AND {0}<>'' AND deleted_at IS NULL LIMIT 1",
                  column),
      {key}, db::read_int64));
  return found.has_value();
}

// One legacy array under its settings key; each entry in its own savepoint.
template <class ImportOne>
Result<void> import_legacy_array(db::Connection& c, const char* key, std::int64_t& counter, ImportOne&& import_one) {
  auto text = TRY(db::query_optional_row(c, "SELECT value FROM settings WHERE key=?1", {key}, db::read_text));
  if (!text) return {};
  auto parsed = json::parse_json_value_text(*text);
  if (!parsed) return upsert_electronics_quarantine(c, key, std::nullopt, *text, "invalid JSON: " + parsed.error().message);
  if (!parsed->is_array()) return quarantine_electronics_value(c, key, std::nullopt, *parsed, "expected a JSON array");
  const auto& entries = parsed->as_array();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TRY(db::conn_execute_no_params(c, "SAVEPOINT electronics_legacy_record"));
    Result<bool> inserted = import_one(c, entries[i]);
    if (inserted) {
      TRY(db::conn_execute_no_params(c, "RELEASE SAVEPOINT electronics_legacy_record"));
      if (*inserted) ++counter;
      continue;
    }
    TRY(db::conn_execute_batch(
        c, "ROLLBACK TO SAVEPOINT electronics_legacy_record; RELEASE SAVEPOINT electronics_legacy_record"));
    if (!phone::is_record_failure(inserted.error())) return std::unexpected(inserted.error());
    TRY(quarantine_electronics_value(c, key, static_cast<std::int64_t>(i), entries[i], inserted.error().message));
  }
  return {};
}

Result<void> write_migrated_flag(db::Connection& c, std::string_view value) {
  TRY(db::conn_execute(c, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)",
                       {kElectronicsMigratedFlag, value}));
  return {};
}

}  // namespace

Result<std::int64_t> count_unresolved_electronics_quarantine(db::Connection& c) {
  return db::query_row(c,
                       "SELECT COUNT(*) FROM electronics_migration_quarantine WHERE migration_id=?1 AND "
                       "resolved_at IS NULL",
                       {kElectronicsMigrationId}, db::read_int64);
}

Result<bool> insert_legacy_electronics_record(db::Connection& c, const json::Value& r) {
  std::string device_type = json_get_trimmed_str(r, "device_type");
  if (device_type.empty()) device_type = "other";
  std::string lowered = device_type;
  for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lowered == "phone") return phone::refuse("device_type 'phone' is refused — use Phone Register for handsets");
  std::string brand = json_get_trimmed_str(r, "brand");
  std::string model = json_get_trimmed_str(r, "model");
  if (brand.empty() || model.empty()) return phone::refuse("brand and model are required");
  std::string serial = json_get_trimmed_str(r, "serial_number");
  std::string imei = json_get_trimmed_str(r, "imei");
  std::string imei2 = json_get_trimmed_str(r, "imei2");
  std::string mac = json_get_trimmed_str(r, "mac_address");
  if (serial.empty() && imei.empty() && mac.empty())
    return phone::refuse("at least one of serial_number, imei, or mac_address is required");
  const std::string keys[] = {normalize_serial(serial), normalize_imei(imei), normalize_imei(imei2),
                              normalize_mac(mac)};
  static constexpr const char* kColumns[] = {"serial_norm", "imei_norm", "imei2_norm", "mac_norm"};
  for (int i = 0; i < 4; ++i) {
    if (TRY(live_key_exists(c, kColumns[i], keys[i]))) return false;
  }
  auto purchase = to_cents(phone::json_get_f64_lenient(r, "purchase_price"));
  auto selling = to_cents(phone::json_get_f64_lenient(r, "selling_price"));
  std::string updated_at = json_get_optional_text(r, "updated_at").value_or(phone::utc_now_rfc3339());
  std::string created_at = json_get_optional_text(r, "created_at").value_or(updated_at);
  std::string condition = json_get_trimmed_str(r, "condition");
  if (condition.empty()) condition = "used";
  std::string lifecycle = json_get_trimmed_str(r, "lifecycle_status");
  if (lifecycle.empty()) lifecycle = "in_stock";
  TRY(db::conn_execute_boxed_params(
      c,
      "INSERT INTO electronics_register (created_at, updated_at, device_type, brand, model, serial_number, imei, "
      "imei2, mac_address, condition, lifecycle_status, supplier_name, seller_name, purchase_price_cents, "
      "selling_price_cents, warranty_months, product_barcode, listed_at, sold_at, returned_at, notes, deleted_at, "
      "deleted_by, deleted_reason, version, seller_phone, seller_cin, customer_id, supplier_id, created_by_id, "
      "created_by_name, updated_by_id, updated_by_name, serial_norm, imei_norm, imei2_norm, mac_norm) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, "
      "?24, 1, ?25, ?26, ?27, ?28, 'migration', 'System Migration', 'migration', 'System Migration', ?29, ?30, ?31, "
      "?32)",
      [&] {
        auto text = [](const std::optional<std::string>& v) { return v ? db::SqlValue(*v) : db::SqlValue(); };
        auto integer = [](const std::optional<std::int64_t>& v) { return v ? db::SqlValue(*v) : db::SqlValue(); };
        return std::vector<db::SqlValue>{
            created_at, updated_at, device_type, brand, model, serial, imei, imei2, mac, condition, lifecycle,
            json_get_trimmed_str(r, "supplier_name"), json_get_trimmed_str(r, "seller_name"), integer(purchase),
            integer(selling), integer(json_get_i64_lenient(r, "warranty_months")),
            json_get_trimmed_str(r, "product_barcode"), text(json_get_optional_text(r, "listed_at")),
            text(json_get_optional_text(r, "sold_at")), text(json_get_optional_text(r, "returned_at")),
            json_get_trimmed_str(r, "notes"), text(json_get_optional_text(r, "deleted_at")),
            text(json_get_optional_text(r, "deleted_by")), text(json_get_optional_text(r, "deleted_reason")),
            json_get_trimmed_str(r, "seller_phone"), json_get_trimmed_str(r, "seller_cin"),
            integer(json_get_i64_lenient(r, "customer_id")), integer(json_get_i64_lenient(r, "supplier_id")), keys[0],
            keys[1], keys[2], keys[3]};
      }()));
  return true;
}

Result<bool> insert_legacy_electronics_audit_entry(db::Connection& c, const json::Value& entry) {
  std::string action = json_get_trimmed_str(entry, "action");
  if (action.empty()) return phone::refuse("audit action is required");
  std::string at = json_get_optional_text(entry, "at").value_or(phone::utc_now_rfc3339());
  std::string actor = json_get_trimmed_str(entry, "actor");
  if (actor.empty()) actor = "legacy";
  auto electronics_id = json_get_i64_lenient(entry, "record_id");
  if (!electronics_id) electronics_id = json_get_i64_lenient(entry, "electronics_id");
  auto id = json_get_optional_text(entry, "id");
  if (id) {
    auto found = TRY(db::query_optional_row(c, "SELECT 1 FROM electronics_register_audit WHERE id=?1 LIMIT 1", {*id},
                                            db::read_int64));
    if (found) return false;
  } else {
    id = phone::new_prefixed_hex_id("era");
  }
  std::optional<std::string> snapshot;
  if (const json::Value* member = entry.get("snapshot")) snapshot = phone::compact_json(*member);
  TRY(db::conn_execute(
      c,
      "INSERT INTO electronics_register_audit (id, electronics_id, action, actor_id, actor_name, at, reason, "
      "request_json, result_json, snapshot_json, created_at) VALUES (?1, ?2, ?3, '', ?4, ?5, ?6, '{}', '{}', ?7, ?5)",
      {*id, electronics_id, action, actor, at, json_get_optional_text(entry, "reason"), snapshot}));
  return true;
}

Result<void> run_electronics_legacy_migration(db::Connection& c) {
  const std::string id = kElectronicsMigrationId;
  TRY(db::conn_execute(c,
                       "UPDATE electronics_migration_state SET status='needs_attention', last_error=COALESCE("
                       "last_error, quarantined || ' legacy record(s) were quarantined; review "
                       "electronics_migration_quarantine'), version=version+1, updated_at=?1 WHERE migration_id=?2 "
                       "AND status='complete' AND quarantined > 0",
                       {phone::utc_now_rfc3339(), id}));
  auto finished = TRY(db::query_optional_row(c,
                                             "SELECT status FROM electronics_migration_state WHERE migration_id=?1 "
                                             "AND status IN ('complete','needs_attention')",
                                             {id}, db::read_text));
  if (finished) {
    if (TRY(count_unresolved_electronics_quarantine(c)) > 0) (void)write_migrated_flag(c, "false");
    return {};
  }
  TRY(db::conn_execute(
      c,
      "INSERT INTO electronics_migration_state (id, migration_id, status, created_at, updated_at, created_by_id, "
      "created_by_name, updated_by_id, updated_by_name) VALUES (?1, ?2, 'running', ?3, ?3, 'migration', "
      "'System Migration', 'migration', 'System Migration') ON CONFLICT(migration_id) DO UPDATE SET "
      "status='running', updated_at=excluded.updated_at, updated_by_id='migration', "
      "updated_by_name='System Migration'",
      {phone::new_prefixed_hex_id("ems"), id, phone::utc_now_rfc3339()}));
  std::int64_t records = 0;
  std::int64_t audit = 0;
  TRY(import_legacy_array(c, kLegacyRecordsKey, records, insert_legacy_electronics_record));
  TRY(import_legacy_array(c, kLegacyAuditKey, audit, insert_legacy_electronics_audit_entry));
  std::int64_t unresolved = TRY(count_unresolved_electronics_quarantine(c));
  std::optional<std::string> last_error;
  if (unresolved > 0)
    last_error = fmt::format("{} legacy record(s) were quarantined; review electronics_migration_quarantine", unresolved);
  const char* status = unresolved > 0 ? "needs_attention" : "complete";
  TRY(db::conn_execute(c,
                       "UPDATE electronics_migration_state SET status=?1, imported_records=?2, imported_audit=?3, "
                       "quarantined=?4, last_error=?5, updated_at=?6, version=version+1 WHERE migration_id=?7",
                       {status, records, audit, unresolved, last_error, phone::utc_now_rfc3339(), id}));
  return write_migrated_flag(c, unresolved > 0 ? "false" : "true");
}

}  // namespace pos::electronics
