#include "pharmacy/pharmacist_dispense_candidates.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "pharmacy/prescription_store.hpp"

namespace pos::pharmacy {
namespace {

#define POS_CANDIDATES \
  "SELECT " POS_PRESCRIPTION_COLUMNS " FROM prescriptions WHERE is_deleted = 0 AND product_barcode = ?1"
#define POS_CANDIDATES_ORDER " ORDER BY created_at DESC, id DESC LIMIT 50"

constexpr std::string_view kByPatient = POS_CANDIDATES " AND patient_id = ?2" POS_CANDIDATES_ORDER;
constexpr std::string_view kByNumber = POS_CANDIDATES " AND UPPER(TRIM(rx_number)) = UPPER(TRIM(?2))" POS_CANDIDATES_ORDER;
constexpr std::string_view kByBoth =
    POS_CANDIDATES " AND patient_id = ?2 AND UPPER(TRIM(rx_number)) = UPPER(TRIM(?3))" POS_CANDIDATES_ORDER;

#undef POS_CANDIDATES
#undef POS_CANDIDATES_ORDER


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
    return db::query_rows(*guard, kByBoth, {product_barcode, *patient_id, *number}, read_prescription_row);
  if (patient_id) return db::query_rows(*guard, kByPatient, {product_barcode, *patient_id}, read_prescription_row);
  return db::query_rows(*guard, kByNumber, {product_barcode, *number}, read_prescription_row);
}

}  // namespace pos::pharmacy
