// A prescription: one product for one patient, with its refills, dates and
// status. The structured-dosage fields are read from callers but not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::pharmacy {

inline constexpr const char* kRxActive = "active";
inline constexpr const char* kRxExhausted = "exhausted";
inline constexpr const char* kRxExpired = "expired";
inline constexpr const char* kRxCancelled = "cancelled";

struct Prescription {
  std::optional<std::int64_t> id;
  std::string rx_number;
  std::optional<std::int64_t> patient_id;
  std::optional<std::string> doctor_name;
  std::optional<std::string> doctor_license;
  std::string product_barcode;
  std::optional<std::string> dosage;
  std::optional<std::int32_t> quantity_per_refill;
  std::int32_t refills_total = 0;
  std::int32_t refills_used = 0;
  std::optional<std::string> prescribed_date;
  std::optional<std::string> expiry_date;
  std::string status;
  std::optional<std::string> notes;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::int32_t is_deleted = 0;
  std::optional<double> dosage_value;
  std::optional<std::string> dosage_unit;
  std::optional<double> qty_per_dose;
  std::optional<std::int32_t> doses_per_day;
  std::optional<std::int32_t> duration_days;

  friend bool operator==(const Prescription&, const Prescription&) = default;
};
POS_RECORD(Prescription, "Prescription",
           field("id", &Prescription::id, optional),
           field("rx_number", &Prescription::rx_number, required),
           field("patient_id", &Prescription::patient_id, optional),
           field("doctor_name", &Prescription::doctor_name, optional),
           field("doctor_license", &Prescription::doctor_license, optional),
           field("product_barcode", &Prescription::product_barcode, required),
           field("dosage", &Prescription::dosage, optional),
           field("quantity_per_refill", &Prescription::quantity_per_refill, optional),
           field("refills_total", &Prescription::refills_total, required),
           field("refills_used", &Prescription::refills_used, required),
           field("prescribed_date", &Prescription::prescribed_date, optional),
           field("expiry_date", &Prescription::expiry_date, optional),
           field("status", &Prescription::status, required),
           field("notes", &Prescription::notes, optional),
           field("created_at", &Prescription::created_at, optional),
           field("updated_at", &Prescription::updated_at, optional),
           field("is_deleted", &Prescription::is_deleted, required),
           field("dosage_value", &Prescription::dosage_value, optional),
           field("dosage_unit", &Prescription::dosage_unit, optional),
           field("qty_per_dose", &Prescription::qty_per_dose, optional),
           field("doses_per_day", &Prescription::doses_per_day, optional),
           field("duration_days", &Prescription::duration_days, optional));

}  // namespace pos::pharmacy
