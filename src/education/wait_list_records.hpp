// The records of a group's wait list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

// A student put on a group's wait list with the terms of the later enrolment.
struct EducationWaitlistInput {
  std::string group_id;
  std::string student_id;
  std::string preferred_start_date;
  std::string billing_mode;
  std::int64_t agreed_fee_cents = 0;
  std::int64_t discount_cents = 0;
  std::string notes;
  std::string idempotency_key;

  friend bool operator==(const EducationWaitlistInput&, const EducationWaitlistInput&) = default;
};
POS_RECORD(EducationWaitlistInput, "EducationWaitlistInput",
           field("group_id", &EducationWaitlistInput::group_id, required),
           field("student_id", &EducationWaitlistInput::student_id, required),
           field("preferred_start_date", &EducationWaitlistInput::preferred_start_date, required),
           field("billing_mode", &EducationWaitlistInput::billing_mode, required),
           field("agreed_fee_cents", &EducationWaitlistInput::agreed_fee_cents, required),
           field("discount_cents", &EducationWaitlistInput::discount_cents, defaulted(std::int64_t{0})),
           field("notes", &EducationWaitlistInput::notes, default_value),
           field("idempotency_key", &EducationWaitlistInput::idempotency_key, required));

struct EducationWaitlistStatusInput {
  std::string waitlist_id;
  std::string status;
  std::int64_t expected_version = 0;
  std::string idempotency_key;

  friend bool operator==(const EducationWaitlistStatusInput&, const EducationWaitlistStatusInput&) = default;
};
POS_RECORD(EducationWaitlistStatusInput, "EducationWaitlistStatusInput",
           field("waitlist_id", &EducationWaitlistStatusInput::waitlist_id, required),
           field("status", &EducationWaitlistStatusInput::status, required),
           field("expected_version", &EducationWaitlistStatusInput::expected_version, required),
           field("idempotency_key", &EducationWaitlistStatusInput::idempotency_key, required));

// Turns an open entry into an enrolment on the entry's terms.
struct EducationWaitlistConvertInput {
  std::string waitlist_id;
  std::string first_due_date;
  std::string initial_status = "active";
  std::int64_t expected_version = 0;
  std::string idempotency_key;

  friend bool operator==(const EducationWaitlistConvertInput&, const EducationWaitlistConvertInput&) = default;
};
POS_RECORD(EducationWaitlistConvertInput, "EducationWaitlistConvertInput",
           field("waitlist_id", &EducationWaitlistConvertInput::waitlist_id, required),
           field("first_due_date", &EducationWaitlistConvertInput::first_due_date, required),
           field("initial_status", &EducationWaitlistConvertInput::initial_status,
                 defaulted_by(default_enrollment_initial_status)),
           field("expected_version", &EducationWaitlistConvertInput::expected_version, required),
           field("idempotency_key", &EducationWaitlistConvertInput::idempotency_key, required));

// One wait-list entry with its group's and student's names.
struct EducationWaitlistRecord {
  std::string id;
  std::string group_id;
  std::string group_name;
  std::string student_id;
  std::string student_name;
  std::string student_number;
  std::string status;
  std::string preferred_start_date;
  std::string billing_mode;
  std::int64_t agreed_fee_cents = 0;
  std::int64_t discount_cents = 0;
  std::string notes;
  std::optional<std::string> converted_enrollment_id;
  std::string created_at;
  std::string updated_at;
  std::int64_t version = 1;

  friend bool operator==(const EducationWaitlistRecord&, const EducationWaitlistRecord&) = default;
};
POS_RECORD(EducationWaitlistRecord, "EducationWaitlistRecord",
           field("id", &EducationWaitlistRecord::id, required),
           field("group_id", &EducationWaitlistRecord::group_id, required),
           field("group_name", &EducationWaitlistRecord::group_name, required),
           field("student_id", &EducationWaitlistRecord::student_id, required),
           field("student_name", &EducationWaitlistRecord::student_name, required),
           field("student_number", &EducationWaitlistRecord::student_number, required),
           field("status", &EducationWaitlistRecord::status, required),
           field("preferred_start_date", &EducationWaitlistRecord::preferred_start_date, required),
           field("billing_mode", &EducationWaitlistRecord::billing_mode, required),
           field("agreed_fee_cents", &EducationWaitlistRecord::agreed_fee_cents, required),
           field("discount_cents", &EducationWaitlistRecord::discount_cents, required),
           field("notes", &EducationWaitlistRecord::notes, required),
           field("converted_enrollment_id", &EducationWaitlistRecord::converted_enrollment_id, optional),
           field("created_at", &EducationWaitlistRecord::created_at, required),
           field("updated_at", &EducationWaitlistRecord::updated_at, required),
           field("version", &EducationWaitlistRecord::version, required));

}  // namespace pos::education
