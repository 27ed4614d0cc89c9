#include "pharmacy/prescription_store.hpp"

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::pharmacy {

// The used count, status and hidden flag have column defaults and may be NULL
// in rows older programs wrote: they read as those defaults.
Result<Prescription> read_prescription_row(const db::Row& row) {
  Prescription rx;
  rx.id = TRY(row.get_int64(0));
  rx.rx_number = TRY(row.get_text(1));
  rx.patient_id = TRY(row.get_optional_int64(2));
  rx.doctor_name = TRY(row.get_optional_text(3));
  rx.doctor_license = TRY(row.get_optional_text(4));
  rx.product_barcode = TRY(row.get_text(5));
  rx.dosage = TRY(row.get_optional_text(6));
  rx.quantity_per_refill = TRY(row.get_optional_int32(7));
  rx.refills_total = TRY(row.get_int32(8));
  rx.refills_used = TRY(row.get_optional_int32(9)).value_or(0);
  rx.prescribed_date = TRY(row.get_optional_text(10));
  rx.expiry_date = TRY(row.get_optional_text(11));
  rx.status = TRY(row.get_optional_text(12)).value_or(kRxActive);
  rx.notes = TRY(row.get_optional_text(13));
  rx.created_at = TRY(row.get_optional_text(14));
  rx.updated_at = TRY(row.get_optional_text(15));
  rx.is_deleted = TRY(row.get_optional_int32(16)).value_or(0);
  return rx;
}

namespace {

constexpr std::string_view kColumns = "SELECT " POS_PRESCRIPTION_COLUMNS " FROM prescriptions";


Result<void> require_product(db::Connection& c, const std::string& barcode) {
  const bool found = TRY(db::query_row(c, "SELECT COUNT(*) > 0 FROM products WHERE barcode = ?1", {barcode},
                                       [](const db::Row& row) { return row.get_bool(0); }));
  if (!found) return db::sql_invalid_input_error_copy("Product with barcode '" + barcode + "' not found in inventory");
  return {};
}

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto trimmed = db::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

Result<std::int64_t> db_upsert_prescription(db::Database& db, const Prescription& rx,
                                            std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const std::string stamp = rfc3339_utc(now);
  TRY(require_product(c, rx.product_barcode));
  if (rx.id) {
    const auto changed = TRY(db::conn_execute(
        c,
        "UPDATE prescriptions SET rx_number = ?1, patient_id = ?2, doctor_name = ?3, doctor_license = ?4, "
        "product_barcode = ?5, dosage = ?6, quantity_per_refill = ?7, refills_total = ?8, refills_used = ?9, "
        "prescribed_date = ?10, expiry_date = ?11, status = ?12, notes = ?13, updated_at = ?14 WHERE id = ?15",
        {rx.rx_number, rx.patient_id, rx.doctor_name, rx.doctor_license, rx.product_barcode, rx.dosage,
         rx.quantity_per_refill, rx.refills_total, rx.refills_used, rx.prescribed_date, rx.expiry_date, rx.status,
         rx.notes, stamp, *rx.id}));
    if (changed == 0)
      return std::unexpected(db::invalid_parameter_error("Prescription " + std::to_string(*rx.id) + " not found"));
    return *rx.id;
  }
  TRY(db::conn_execute(
      c,
      "INSERT INTO prescriptions (rx_number, patient_id, doctor_name, doctor_license, product_barcode, dosage, "
      "quantity_per_refill, refills_total, refills_used, prescribed_date, expiry_date, status, notes, created_at, "
      "updated_at, is_deleted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14, 0)",
      {rx.rx_number, rx.patient_id, rx.doctor_name, rx.doctor_license, rx.product_barcode, rx.dosage,
       rx.quantity_per_refill, rx.refills_total, rx.refills_used, rx.prescribed_date, rx.expiry_date, rx.status,
       rx.notes, stamp}));
  return db::last_insert_rowid(c);
}

Result<std::optional<Prescription>> db_get_prescription(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, std::string(kColumns) + " WHERE id = ?1 AND COALESCE(is_deleted, 0) = 0",
                                {id}, read_prescription_row);
}

Result<std::vector<Prescription>> db_list_prescriptions(db::Database& db, std::optional<std::int64_t> patient_id,
                                                        const std::optional<std::string>& status,
                                                        std::optional<std::int64_t> limit,
                                                        std::optional<std::int64_t> offset) {
  auto guard = TRY(db.conn());
  // A filter that is not given binds NULL and lets every row through, so the
  // statement text stays fixed.
  return db::query_rows(*guard,
                        std::string(kColumns) +
                            " WHERE COALESCE(is_deleted, 0) = 0 AND (?1 IS NULL OR patient_id = ?1) AND "
                            "(?2 IS NULL OR status = ?2) ORDER BY created_at DESC, id DESC LIMIT ?3 OFFSET ?4",
                        {patient_id, status, limit.value_or(100), offset.value_or(0)}, read_prescription_row);
}

Result<Prescription> db_capture_checkout_prescription(db::Database& db, const Prescription& input,
                                                      std::chrono::system_clock::time_point now) {
  const auto number = db::trim_unicode(input.rx_number);
  if (number.empty()) return db::sql_invalid_input_error_copy("Prescription number is required");

  Prescription rx;
  rx.rx_number = std::string(number);
  rx.patient_id = input.patient_id;
  rx.doctor_name = trimmed_or_none(input.doctor_name);
  rx.doctor_license = trimmed_or_none(input.doctor_license);
  rx.prescribed_date = trimmed_or_none(input.prescribed_date);
  rx.product_barcode = input.product_barcode;
  rx.dosage = input.dosage;
  rx.expiry_date = input.expiry_date;
  rx.notes = input.notes;
  rx.quantity_per_refill = input.quantity_per_refill && *input.quantity_per_refill >= 2 ? *input.quantity_per_refill : 1;
  rx.refills_total = 1;
  rx.refills_used = 0;
  rx.status = kRxActive;

  // The save checks the product itself, under the same hold as its insert.
  const std::int64_t id = TRY(db_upsert_prescription(db, rx, now));
  auto stored = TRY(db_get_prescription(db, id));
  if (!stored) return db::sql_invalid_input_error_copy("Saved script could not be read back");
  return std::move(*stored);
}

}  // namespace pos::pharmacy
