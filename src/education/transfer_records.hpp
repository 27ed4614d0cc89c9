// The records of moving a student's enrolment to another group.
#pragma once

#include <cstdint>
#include <string>

#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

struct EducationTransferEnrollmentInput {
  std::string enrollment_id;
  std::string target_group_id;
  std::string start_date;
  std::string first_due_date;
  std::string initial_status = "active";
  bool keep_fee = true;
  std::int64_t expected_version = 0;
  std::string idempotency_key;

  friend bool operator==(const EducationTransferEnrollmentInput&, const EducationTransferEnrollmentInput&) = default;
};
POS_RECORD(EducationTransferEnrollmentInput, "EducationTransferEnrollmentInput",
           field("enrollment_id", &EducationTransferEnrollmentInput::enrollment_id, required),
           field("target_group_id", &EducationTransferEnrollmentInput::target_group_id, required),
           field("start_date", &EducationTransferEnrollmentInput::start_date, required),
           field("first_due_date", &EducationTransferEnrollmentInput::first_due_date, default_value),
           field("initial_status", &EducationTransferEnrollmentInput::initial_status,
                 defaulted_by(default_enrollment_initial_status)),
           field("keep_fee", &EducationTransferEnrollmentInput::keep_fee, defaulted(true)),
           field("expected_version", &EducationTransferEnrollmentInput::expected_version, required),
           field("idempotency_key", &EducationTransferEnrollmentInput::idempotency_key, required));

}  // namespace pos::education
