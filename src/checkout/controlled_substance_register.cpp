// Phase B: the sale's controlled-substance entries become register rows,
// stamped with the sale and the pharmacist who answers for it.
#include <string>

#include "base/time_text.hpp"
#include "checkout/pharmacy_stages.hpp"
#include "db/statement.hpp"

namespace pos::checkout {

Result<void> write_controlled_substance_log(db::Connection& connection, const SaleRequest& request,
                                            std::int64_t sale_id) {
  if (!request.controlled_substance_entries || request.controlled_substance_entries->empty()) return {};
  const std::string created_at = rfc3339_utc_now();
  const std::string sale_text = std::to_string(sale_id);

  std::optional<std::string> pharmacist_name;
  if (request.pharmacist_id) {
    pharmacist_name = TRY(db::query_optional_row(connection, "SELECT full_name FROM pharmacists WHERE id = ?1",
                                                 {*request.pharmacist_id}, db::read_text));
  }

  auto insert = TRY(db::conn_prepare(
      connection,
      "INSERT INTO controlled_substance_log (sale_id, product_barcode, product_name, batch_id, quantity, rx_number, "
      "patient_name, patient_id_number, patient_id, doctor_name, doctor_license_number, prescription_date, "
      "prescription_scan_path, dispensed_by, verified_by, expiry_override_reason, created_at, pharmacist_id, "
      "pharmacist_name, pharmacist_license_number)\n"
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)"));
  for (const ControlledSubstanceLog& e : *request.controlled_substance_entries) {
    TRY(insert.execute({sale_text, e.product_barcode, e.product_name, e.batch_id, e.quantity, e.rx_number,
                        e.patient_name, e.patient_id_number, e.patient_id, e.doctor_name, e.doctor_license_number,
                        e.prescription_date, e.prescription_scan_path, e.dispensed_by, e.verified_by,
                        e.expiry_override_reason, created_at, request.pharmacist_id, pharmacist_name,
                        request.pharmacist_license_number}));
  }
  return {};
}

}  // namespace pos::checkout
