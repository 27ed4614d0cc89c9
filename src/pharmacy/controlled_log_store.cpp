#include "pharmacy/controlled_log_store.hpp"

#include <charconv>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::pharmacy {
namespace {

std::optional<std::int64_t> sale_number(const std::string& text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

bool is_json_true(const std::optional<std::string>& stored) {
  if (!stored) return false;
  auto value = json::parse_json_value_text(*stored);
  return value && value->is_bool() && value->as_bool();
}

Result<std::int64_t> db_add_controlled_substance_entry(db::Database& db, const ControlledSubstanceLog& e,
                                                       std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto transaction = TRY(db::Transaction::immediate(c));
  const auto sale = sale_number(e.sale_id);
  const bool sale_known =
      sale && TRY(db::query_row(c, "SELECT EXISTS(SELECT 1 FROM sales WHERE id = ?1)", {*sale},
                                [](const db::Row& row) { return row.get_bool(0); }));
  if (!sale_known) return std::unexpected(db::invalid_parameter_error("Sale " + e.sale_id + " not found"));
  TRY(db::conn_execute(
      c,
      "INSERT INTO controlled_substance_log (sale_id, product_barcode, product_name, batch_id, quantity, rx_number, "
      "patient_name, patient_id_number, patient_id, doctor_name, doctor_license_number, prescription_date, "
      "prescription_scan_path, dispensed_by, verified_by, expiry_override_reason, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)",
      {e.sale_id, e.product_barcode, e.product_name, e.batch_id, e.quantity, e.rx_number, e.patient_name,
       e.patient_id_number, e.patient_id, e.doctor_name, e.doctor_license_number, e.prescription_date,
       e.prescription_scan_path, e.dispensed_by, e.verified_by, e.expiry_override_reason, rfc3339_utc(now)}));
  const std::int64_t id = db::last_insert_rowid(c);
  TRY(transaction.commit());
  return id;
}

Result<std::vector<ControlledSubstanceLog>> db_list_controlled_substance_entries(db::Database& db,
                                                                                 const ControlledLogFilter& f) {
  auto guard = TRY(db.conn());
  // Filters not given bind NULL and let every row through.
  return db::query_rows(
      *guard,
      "SELECT id, sale_id, product_barcode, product_name, batch_id, quantity, rx_number, patient_name, "
      "patient_id_number, patient_id, doctor_name, doctor_license_number, prescription_date, prescription_scan_path, "
      "dispensed_by, verified_by, expiry_override_reason, deleted_at, created_at FROM controlled_substance_log "
      "WHERE deleted_at IS NULL AND (?1 IS NULL OR created_at >= ?1) AND (?2 IS NULL OR created_at <= ?2) AND "
      "(?3 IS NULL OR product_barcode = ?3) ORDER BY created_at DESC, id DESC LIMIT ?4 OFFSET ?5",
      {f.from, f.to, f.product_barcode, f.limit.value_or(200), f.offset.value_or(0)},
      db::read_record_row<ControlledSubstanceLog>);
}

Result<void> db_soft_delete_controlled_substance_entry(db::Database& db, std::int64_t id,
                                                       std::chrono::system_clock::time_point now) {
  // The setting is read under the same hold as the write, so a switch turned
  // off meanwhile is honoured.
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const auto allowed = TRY(db::query_optional_row(
      c, "SELECT value FROM settings WHERE key = ?1", {kAllowLogDeletionSetting}, db::read_optional_text));
  if (!is_json_true(allowed ? *allowed : std::nullopt))
    return std::unexpected(db::invalid_parameter_error("Controlled substance log deletion is disabled"));
  // A second deletion keeps the time of the first.
  const auto changed = TRY(db::conn_execute(
      c, "UPDATE controlled_substance_log SET deleted_at = ?1 WHERE id = ?2 AND deleted_at IS NULL",
      {rfc3339_utc(now), id}));
  if (changed > 0) return {};
  const bool exists = TRY(db::query_row(c, "SELECT EXISTS(SELECT 1 FROM controlled_substance_log WHERE id = ?1)",
                                        {id}, [](const db::Row& row) { return row.get_bool(0); }));
  if (!exists)
    return std::unexpected(
        db::invalid_parameter_error("Controlled substance log entry " + std::to_string(id) + " not found"));
  return {};
}

}  // namespace pos::pharmacy
