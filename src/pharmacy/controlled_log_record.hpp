// One entry of the controlled-substance log: which controlled product went
// out, how much, in which sale, on whose prescription, and who handed it out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::pharmacy {

// `id`, `deleted_at` and `created_at` are the log's own: an added entry is
// stamped now and starts live, whatever the caller sent.
struct ControlledSubstanceLog {
  std::optional<std::int64_t> id;
  std::string sale_id;
  std::string product_barcode;
  std::string product_name;
  std::optional<std::string> batch_id;
  double quantity = 0.0;
  std::optional<std::string> rx_number;
  std::optional<std::string> patient_name;
  std::optional<std::string> patient_id_number;
  std::optional<std::int64_t> patient_id;
  std::optional<std::string> doctor_name;
  std::optional<std::string> doctor_license_number;
  std::optional<std::string> prescription_date;
  std::optional<std::string> prescription_scan_path;
  std::string dispensed_by;
  std::optional<std::string> verified_by;
  std::optional<std::string> expiry_override_reason;
  std::optional<std::string> deleted_at;
  std::string created_at;

  friend bool operator==(const ControlledSubstanceLog&, const ControlledSubstanceLog&) = default;
};
POS_RECORD(ControlledSubstanceLog, "ControlledSubstanceLog",
           field("id", &ControlledSubstanceLog::id, optional),
           field("sale_id", &ControlledSubstanceLog::sale_id, required),
           field("product_barcode", &ControlledSubstanceLog::product_barcode, required),
           field("product_name", &ControlledSubstanceLog::product_name, required),
           field("batch_id", &ControlledSubstanceLog::batch_id, optional),
           field("quantity", &ControlledSubstanceLog::quantity, required),
           field("rx_number", &ControlledSubstanceLog::rx_number, optional),
           field("patient_name", &ControlledSubstanceLog::patient_name, optional),
           field("patient_id_number", &ControlledSubstanceLog::patient_id_number, optional),
           field("patient_id", &ControlledSubstanceLog::patient_id, optional),
           field("doctor_name", &ControlledSubstanceLog::doctor_name, optional),
           field("doctor_license_number", &ControlledSubstanceLog::doctor_license_number, optional),
           field("prescription_date", &ControlledSubstanceLog::prescription_date, optional),
           field("prescription_scan_path", &ControlledSubstanceLog::prescription_scan_path, optional),
           field("dispensed_by", &ControlledSubstanceLog::dispensed_by, required),
           field("verified_by", &ControlledSubstanceLog::verified_by, optional),
           field("expiry_override_reason", &ControlledSubstanceLog::expiry_override_reason, optional),
           field("deleted_at", &ControlledSubstanceLog::deleted_at, optional),
           field("created_at", &ControlledSubstanceLog::created_at, required));

}  // namespace pos::pharmacy
