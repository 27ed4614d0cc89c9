// Guardians: the checks of an incoming guardian, the phone match, the link to
// a student and the primary flag, and the upsert write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "education/guardian_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// A guardian's five texts after the checks (trimmed).
struct CheckedGuardian {
  std::string full_name;
  std::string relationship;
  std::string phone;
  std::string whatsapp_phone;
  std::string email;
};

// "Guardian name" 160, "Relationship" 60, "Guardian phone" 40 (required),
// "WhatsApp phone" 40, "Guardian email" 160 (optional), in this order.
Result<CheckedGuardian> check_guardian_fields(std::string_view full_name, std::string_view relationship,
                                              std::string_view phone, std::string_view whatsapp_phone,
                                              std::string_view email);
inline Result<CheckedGuardian> check_guardian_fields(const EducationGuardianInput& input) {
  return check_guardian_fields(input.full_name, input.relationship, input.phone, input.whatsapp_phone, input.email);
}

// The stored guardian whose phone equals `phone` (ASCII case folded, nothing
// else normalised). Of several, the oldest row, so one family keeps matching
// the same guardian.
Result<std::optional<std::string>> find_guardian_by_phone(db::Connection& connection, std::string_view phone);

// Phone match, then either the matched guardian takes the new name,
// relationship, WhatsApp phone and e-mail (its phone stays as first stored),
// or a new guardian is inserted. Answers the guardian id.
Result<std::string> match_or_create_guardian(db::Connection& connection, const CheckedGuardian& guardian,
                                             std::string_view timestamp);

// Links the guardian to the student unless linked already (an existing link
// keeps its flags); a new link starts with both flags equal to `primary`.
Result<void> link_guardian(db::Connection& connection, std::string_view student_id, std::string_view guardian_id,
                           bool primary, std::string_view timestamp);

// Makes the guardian the student's one primary guardian, receiving the
// financial notices; the student's other links lose both flags first, so the
// one-primary index never sees two.
Result<void> make_primary_guardian(db::Connection& connection, std::string_view student_id,
                                   std::string_view guardian_id);

// Adds a guardian to a student or corrects one (kind "guardian.upsert");
// answers the guardian as linked to the student.
Result<EducationGuardianRecord> db_education_upsert_guardian(db::Database& database,
                                                             const EducationGuardianUpsertInput& input,
                                                             const WriteContext& context);

}  // namespace pos::education
