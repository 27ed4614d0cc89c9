// Guardians as they come in (with a new student, or on their own to add or
// correct one) and as they are answered: always as seen from one student.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::education {

// The guardian given with a new student.
struct EducationGuardianInput {
  std::string full_name;
  std::string relationship;
  std::string phone;
  std::string whatsapp_phone;
  std::string email;
  friend bool operator==(const EducationGuardianInput&, const EducationGuardianInput&) = default;
};
POS_RECORD(EducationGuardianInput, "EducationGuardianInput",
           field("full_name", &EducationGuardianInput::full_name, required),
           field("relationship", &EducationGuardianInput::relationship, required),
           field("phone", &EducationGuardianInput::phone, required),
           field("whatsapp_phone", &EducationGuardianInput::whatsapp_phone, default_value),
           field("email", &EducationGuardianInput::email, default_value));

// `guardian_id` may also be left out of the positional form (none).
struct EducationGuardianUpsertInput {
  std::string student_id;
  std::optional<std::string> guardian_id;
  std::string full_name;
  std::string relationship;
  std::string phone;
  std::string whatsapp_phone;
  std::string email;
  bool is_primary = false;
  std::string idempotency_key;
  friend bool operator==(const EducationGuardianUpsertInput&, const EducationGuardianUpsertInput&) = default;
};
POS_RECORD(EducationGuardianUpsertInput, "EducationGuardianUpsertInput",
           field("student_id", &EducationGuardianUpsertInput::student_id, required),
           field("guardian_id", &EducationGuardianUpsertInput::guardian_id, default_value),
           field("full_name", &EducationGuardianUpsertInput::full_name, required),
           field("relationship", &EducationGuardianUpsertInput::relationship, required),
           field("phone", &EducationGuardianUpsertInput::phone, required),
           field("whatsapp_phone", &EducationGuardianUpsertInput::whatsapp_phone, default_value),
           field("email", &EducationGuardianUpsertInput::email, default_value),
           field("is_primary", &EducationGuardianUpsertInput::is_primary, required),
           field("idempotency_key", &EducationGuardianUpsertInput::idempotency_key, required));

// A guardian with the primary flag of its link to one student.
struct EducationGuardianRecord {
  std::string id;
  std::string full_name;
  std::string relationship;
  std::string phone;
  std::string whatsapp_phone;
  std::string email;
  bool is_primary = false;
  friend bool operator==(const EducationGuardianRecord&, const EducationGuardianRecord&) = default;
};
POS_RECORD(EducationGuardianRecord, "EducationGuardianRecord",
           field("id", &EducationGuardianRecord::id, required),
           field("full_name", &EducationGuardianRecord::full_name, required),
           field("relationship", &EducationGuardianRecord::relationship, required),
           field("phone", &EducationGuardianRecord::phone, required),
           field("whatsapp_phone", &EducationGuardianRecord::whatsapp_phone, required),
           field("email", &EducationGuardianRecord::email, required),
           field("is_primary", &EducationGuardianRecord::is_primary, required));

}  // namespace pos::education
