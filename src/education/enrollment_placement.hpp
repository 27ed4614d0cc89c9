// Placing a student in a group: the checks and writes that enrolment,
// transfer and wait-list conversion share. All run on the caller's open
// immediate transaction, so the seat count and the insert see one state.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// "term", "monthly", "package", "per_hour", "per_session", exactly.
bool is_billing_mode(std::string_view mode);
// "trial", "active", "paused": the statuses that hold a seat.
bool is_occupying_status(std::string_view status);

// The student exists and is "active" or "paused"; otherwise `refusal`.
Result<void> require_student_available(db::Connection& connection, std::string_view student_id,
                                       std::string_view refusal);

// A group with its occupied seats (its trial, active and paused enrolments).
struct GroupSeats {
  std::int64_t capacity = 0;
  std::int64_t occupied = 0;
  std::string status;
  std::string start_date;
  std::string end_date;
  std::string billing_mode;
  std::int64_t fee_amount_cents = 0;
};
Result<std::optional<GroupSeats>> read_group_seats(db::Connection& connection, std::string_view group_id);

// "Group is not open for enrollment" unless draft or active, then
// "GROUP_CAPACITY_REACHED" when every seat is taken.
Result<void> require_open_seat(const GroupSeats& group);

// Both group dates parsed (start first), then start ≤ day ≤ end; answers the
// group's end date.
Result<std::chrono::sys_days> require_within_group_dates(const GroupSeats& group, std::chrono::sys_days day);

// A new enrolment row; the id is made by the caller (the first charge's
// period key of a package names it).
struct NewEnrollment {
  std::string id;
  std::string_view student_id;
  std::string_view group_id;
  std::string_view start_date;
  std::string_view billing_mode;
  std::int64_t agreed_fee_cents = 0;
  std::int64_t discount_cents = 0;
  std::string_view status;
  std::optional<std::chrono::sys_days> next_charge_date;
};
Result<void> insert_enrollment(WriteScope& scope, const NewEnrollment& enrollment);

// The pipeline a new enrolment gives its student: "trial_booked" for a trial,
// "enrolled" otherwise. Direct enrolment and transfer leave a "lost" student
// as lost; conversion from the wait list moves the student whatever the stage.
enum class LostStudents { Keep, Move };
Result<void> move_pipeline_for_enrollment(WriteScope& scope, std::string_view student_id,
                                          std::string_view enrollment_status, LostStudents lost);

}  // namespace pos::education
