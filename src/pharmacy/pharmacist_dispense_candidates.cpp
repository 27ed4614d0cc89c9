#include "pharmacy/pharmacist_dispense_candidates.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::pharmacy {
namespace {

#define POS_CANDIDATES                                                                                              \
  "SELECT id, rx_number, patient_id, doctor_name, doctor_license, product_barcode, dosage, quantity_per_refill, "   \
  "refills_total, refills_used, prescribed_date, expiry_date, status, notes, created_at, updated_at, is_deleted "   \
  "FROM prescriptions WHERE is_deleted = 0 AND product_barcode = ?1"
#define POS_CANDIDATES_ORDER " ORDER BY created_at DESC, id DESC LIMIT 50"

constexpr std::string_view kByPatient = POS_CANDIDATES " AND patient_id = ?2" POS_CANDIDATES_ORDER;
constexpr std::string_view kByNumber = POS_CANDIDATES " AND UPPER(TRIM(rx_number)) = UPPER(TRIM(?2))" POS_CANDIDATES_ORDER;
constexpr std::string_view kByBoth =
    POS_CANDIDATES " AND patient_id = ?2 AND UPPER(TRIM(rx_number)) = UPPER(TRIM(?3))" POS_CANDIDATES_ORDER;

#undef POS_CANDIDATES
#undef POS_CANDIDATES_ORDER

// Columns with a default that older rows may hold as NULL read as that default.
Result<Prescription> read_dispense_candidate_row(const db::Row& row) {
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

}  // namespace

Result<std::vector<Prescription>> db_list_dispense_candidates(const db::Database& db,
                                                              const std::string& product_barcode,
                                                              std::optional<std::int64_t> patient_id,
                                                              const std::optional<std::string>& rx_number) {
  std::optional<std::string> number;
  if (rx_number) {
    const std::string_view trimmed = db::trim_unicode(*rx_number);
    if (!trimmed.empty()) number = std::string(trimmed);
  }
  if (!patient_id && !number) return std::vector<Prescription>();
  auto guard = TRY(db.conn());
  if (patient_id && number)
    return db::query_rows(*guard, kByBoth, {product_barcode, *patient_id, *number}, read_dispense_candidate_row);
  if (patient_id) return db::query_rows(*guard, kByPatient, {product_barcode, *patient_id}, read_dispense_candidate_row);
  return db::query_rows(*guard, kByNumber, {product_barcode, *number}, read_dispense_candidate_row);
}

}  // namespace pos::pharmacy
