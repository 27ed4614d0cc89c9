// A patient of the dispensary: identity, contacts, clinical notes and the
// health-insurer card. One `patients` row, fields in column order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::pharmacy {

// `created_at`, `updated_at` and `is_deleted` are the table's to set: the save
// never takes them from the input.
struct Patient {
  std::optional<std::int64_t> id;
  std::string code;  // empty on a new patient: the save hands out the next "P-n"
  std::string full_name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> national_id;
  std::optional<std::string> date_of_birth;
  std::optional<std::string> gender;
  std::optional<std::string> allergies;
  std::optional<std::string> chronic_conditions;
  std::optional<std::string> notes;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::int32_t is_deleted = 0;
  std::optional<std::int64_t> mutuelle_id;
  std::optional<std::string> mutuelle_card_number;
  std::optional<std::int32_t> mutuelle_coverage_percent;

  friend bool operator==(const Patient&, const Patient&) = default;
};
POS_RECORD(Patient, "Patient",
           field("id", &Patient::id, optional),
           field("code", &Patient::code, required),
           field("full_name", &Patient::full_name, required),
           field("phone", &Patient::phone, optional),
           field("email", &Patient::email, optional),
           field("national_id", &Patient::national_id, optional),
           field("date_of_birth", &Patient::date_of_birth, optional),
           field("gender", &Patient::gender, optional),
           field("allergies", &Patient::allergies, optional),
           field("chronic_conditions", &Patient::chronic_conditions, optional),
           field("notes", &Patient::notes, optional),
           field("created_at", &Patient::created_at, optional),
           field("updated_at", &Patient::updated_at, optional),
           field("is_deleted", &Patient::is_deleted, required),
           field("mutuelle_id", &Patient::mutuelle_id, optional),
           field("mutuelle_card_number", &Patient::mutuelle_card_number, optional),
           field("mutuelle_coverage_percent", &Patient::mutuelle_coverage_percent, optional));

}  // namespace pos::pharmacy
