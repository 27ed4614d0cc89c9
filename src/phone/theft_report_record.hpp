// A report that a handset was stolen or lost, as filed and as listed. Only
// the IMEI must be given; the kind and the state default to empty texts,
// which filing turns into "theft" and "open".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::phone {

// The columns of `phone_theft_reports` in table order; a row of that select
// list reads field by field.
struct PhoneTheftReport {
  std::optional<std::int64_t> id;
  std::string imei;
  std::optional<std::string> imei2;
  std::optional<std::string> serial_number;
  std::optional<std::string> brand;
  std::optional<std::string> model;
  std::string report_type;
  std::optional<std::string> police_report_number;
  std::optional<std::string> police_station;
  std::optional<std::string> reported_at;
  std::optional<std::string> reporter_name;
  std::optional<std::string> reporter_phone;
  std::optional<std::string> reporter_id_number;
  std::optional<std::string> description;
  std::optional<std::string> evidence_paths;
  std::string status;
  std::optional<std::string> resolved_at;
  std::optional<std::string> resolution_notes;
  std::optional<std::int64_t> created_by;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};
POS_RECORD(PhoneTheftReport, "PhoneTheftReport",
           field("id", &PhoneTheftReport::id, optional),
           field("imei", &PhoneTheftReport::imei, required),
           field("imei2", &PhoneTheftReport::imei2, optional),
           field("serial_number", &PhoneTheftReport::serial_number, optional),
           field("brand", &PhoneTheftReport::brand, optional),
           field("model", &PhoneTheftReport::model, optional),
           field("report_type", &PhoneTheftReport::report_type, default_value),
           field("police_report_number", &PhoneTheftReport::police_report_number, optional),
           field("police_station", &PhoneTheftReport::police_station, optional),
           field("reported_at", &PhoneTheftReport::reported_at, optional),
           field("reporter_name", &PhoneTheftReport::reporter_name, optional),
           field("reporter_phone", &PhoneTheftReport::reporter_phone, optional),
           field("reporter_id_number", &PhoneTheftReport::reporter_id_number, optional),
           field("description", &PhoneTheftReport::description, optional),
           field("evidence_paths", &PhoneTheftReport::evidence_paths, optional),
           field("status", &PhoneTheftReport::status, default_value),
           field("resolved_at", &PhoneTheftReport::resolved_at, optional),
           field("resolution_notes", &PhoneTheftReport::resolution_notes, optional),
           field("created_by", &PhoneTheftReport::created_by, optional),
           field("created_at", &PhoneTheftReport::created_at, optional),
           field("updated_at", &PhoneTheftReport::updated_at, optional));

}  // namespace pos::phone
