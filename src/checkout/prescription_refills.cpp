// Phase B: each refill the sale dispenses is counted against its
// prescription, inside the sale's transaction, so two sales cannot both use
// the last refill.
#include <cfloat>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "base/time_text.hpp"
#include "checkout/pharmacy_stages.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "pharmacy/prescription_refill.hpp"

namespace pos::checkout {
namespace {

struct PrescriptionRow {
  std::int32_t refills_total = 0;
  std::int32_t refills_used = 0;
  std::string status;
  std::optional<std::string> expiry_date;
  std::optional<std::int32_t> quantity_per_refill;
  std::string product_barcode;
  std::optional<std::int64_t> patient_id;
};

// Columns the schema leaves nullable with a default (used count, status)
// read as that default rather than making an old row unusable.
Result<PrescriptionRow> read_prescription(const db::Row& row) {
  PrescriptionRow p;
  p.refills_total = TRY(row.get_int32(0));
  p.refills_used = TRY(row.get_optional_int32(1)).value_or(0);
  p.status = TRY(row.get_optional_text(2)).value_or("");
  p.expiry_date = TRY(row.get_optional_text(3));
  p.quantity_per_refill = TRY(row.get_optional_int32(4));
  p.product_barcode = TRY(row.get_text(5));
  p.patient_id = TRY(row.get_optional_int64(6));
  return p;
}

std::int32_t clamp_to_int32(double value) {
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::unexpected<Error> refuse_input(const std::string& message) { return db::sql_invalid_input_error_copy(message); }

}  // namespace

Result<void> apply_prescription_refills(db::Connection& connection, const SaleRequest& request,
                                        const ProductClasses& classes, std::string_view today) {
  if (!request.prescription_refills || request.prescription_refills->empty()) return {};
  const std::string updated_at = rfc3339_utc_now();
  const auto today_date = pharmacy::parse_rx_date(today);
  std::map<std::string, std::int64_t> refilled;

  for (const PrescriptionRefillEntry& refill : *request.prescription_refills) {
    const double quantity = refill.quantity_dispensed;
    if (!std::isfinite(quantity) || quantity <= 0.0) return refuse_input("Prescription refill quantity must be positive");
    const double rounded = std::round(quantity);
    if (std::fabs(quantity - rounded) > DBL_EPSILON)
      return refuse_input("Prescription refill quantity must be a whole number");
    const std::int32_t units = clamp_to_int32(rounded);

    auto read = db::query_row(connection,
                              "SELECT refills_total, refills_used, status, expiry_date, quantity_per_refill, "
                              "product_barcode, patient_id FROM prescriptions WHERE id = ?1 AND is_deleted = 0",
                              {refill.prescription_id}, read_prescription);
    if (!read)
      return std::unexpected(
          db::invalid_parameter_error("Prescription " + std::to_string(refill.prescription_id) + " not found"));
    const PrescriptionRow& rx = *read;

    if (request.patient_id && rx.patient_id != request.patient_id)
      return refuse_input("Prescription does not belong to the selected patient");
    if (rx.quantity_per_refill && *rx.quantity_per_refill > 0 && *rx.quantity_per_refill < units)
      return refuse_input("Prescription refill quantity exceeds allowed quantity per refill (" +
                          std::to_string(*rx.quantity_per_refill) + ")");

    auto sold = classes.prescription.find(rx.product_barcode);
    if (sold == classes.prescription.end() || sold->second <= 0)
      return refuse_input("Prescription refill product is not present as a prescription item in the sale");
    std::int64_t& count = refilled[rx.product_barcode];
    count += units;
    if (count > sold->second) return refuse_input("Prescription refill quantity exceeds sold quantity");

    if (rx.status == "expired") return refuse_input("Prescription is expired");
    if (rx.status == "exhausted" || rx.status == "cancelled") return refuse_input("Prescription is " + rx.status);
    if (rx.expiry_date && today_date) {
      if (auto expiry = pharmacy::parse_rx_date(*rx.expiry_date); expiry && std::chrono::sys_days(*expiry) < std::chrono::sys_days(*today_date))
        return refuse_input("Prescription has expired");
    }

    if (rx.refills_used >= rx.refills_total) return refuse_input("No refills remaining");
    const std::int32_t used = rx.refills_used + 1;
    const char* status = used < rx.refills_total ? "active" : "exhausted";
    auto changed = TRY(db::conn_execute(connection,
                                        "UPDATE prescriptions SET refills_used = ?1, status = ?2, updated_at = ?3 "
                                        "WHERE id = ?4",
                                        {used, status, updated_at, refill.prescription_id}));
    if (changed != 1)
      return std::unexpected(
          db::invalid_parameter_error("Prescription " + std::to_string(refill.prescription_id) + " not found"));
  }
  return {};
}

}  // namespace pos::checkout
