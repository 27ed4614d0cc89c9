// The records of enrolments as they travel to and from the user interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

// A new enrolment of one student in one group with its billing terms.
struct EducationEnrollmentInput {
  std::string student_id;
  std::string group_id;
  std::string start_date;
  std::string billing_mode;
  std::int64_t agreed_fee_cents = 0;
  std::string first_due_date;
  std::int64_t discount_cents = 0;
  std::string initial_status = "active";
  std::string idempotency_key;

  friend bool operator==(const EducationEnrollmentInput&, const EducationEnrollmentInput&) = default;
};
POS_RECORD(EducationEnrollmentInput, "EducationEnrollmentInput",
           field("student_id", &EducationEnrollmentInput::student_id, required),
           field("group_id", &EducationEnrollmentInput::group_id, required),
           field("start_date", &EducationEnrollmentInput::start_date, required),
           field("billing_mode", &EducationEnrollmentInput::billing_mode, required),
           field("agreed_fee_cents", &EducationEnrollmentInput::agreed_fee_cents, required),
           field("first_due_date", &EducationEnrollmentInput::first_due_date, required),
           field("discount_cents", &EducationEnrollmentInput::discount_cents, defaulted(std::int64_t{0})),
           field("initial_status", &EducationEnrollmentInput::initial_status,
                 defaulted_by(default_enrollment_initial_status)),
           field("idempotency_key", &EducationEnrollmentInput::idempotency_key, required));

struct EducationEnrollmentStatusInput {
  std::string enrollment_id;
  std::string status;
  std::int64_t expected_version = 0;
  std::string idempotency_key;

  friend bool operator==(const EducationEnrollmentStatusInput&, const EducationEnrollmentStatusInput&) = default;
};
POS_RECORD(EducationEnrollmentStatusInput, "EducationEnrollmentStatusInput",
           field("enrollment_id", &EducationEnrollmentStatusInput::enrollment_id, required),
           field("status", &EducationEnrollmentStatusInput::status, required),
           field("expected_version", &EducationEnrollmentStatusInput::expected_version, required),
           field("idempotency_key", &EducationEnrollmentStatusInput::idempotency_key, required));

// One enrolment as lists and details show it; `end_date` is empty while open.
struct EducationEnrollmentRecord {
  std::string id;
  std::string student_id;
  std::string student_name;
  std::string group_id;
  std::string group_name;
  std::string status;
  std::string start_date;
  std::string end_date;
  std::string billing_mode;
  std::int64_t agreed_fee_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t version = 1;

  friend bool operator==(const EducationEnrollmentRecord&, const EducationEnrollmentRecord&) = default;
};
POS_RECORD(EducationEnrollmentRecord, "EducationEnrollmentRecord",
           field("id", &EducationEnrollmentRecord::id, required),
           field("student_id", &EducationEnrollmentRecord::student_id, required),
           field("student_name", &EducationEnrollmentRecord::student_name, required),
           field("group_id", &EducationEnrollmentRecord::group_id, required),
           field("group_name", &EducationEnrollmentRecord::group_name, required),
           field("status", &EducationEnrollmentRecord::status, required),
           field("start_date", &EducationEnrollmentRecord::start_date, required),
           field("end_date", &EducationEnrollmentRecord::end_date, required),
           field("billing_mode", &EducationEnrollmentRecord::billing_mode, required),
           field("agreed_fee_cents", &EducationEnrollmentRecord::agreed_fee_cents, required),
           field("discount_cents", &EducationEnrollmentRecord::discount_cents, required),
           field("version", &EducationEnrollmentRecord::version, required));

}  // namespace pos::education
