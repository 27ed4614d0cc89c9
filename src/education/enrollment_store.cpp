#include "education/enrollment_store.hpp"

#include <algorithm>
#include <array>

#include "db/statement.hpp"
#include "education/enrollment_billing.hpp"
#include "education/enrollment_placement.hpp"
#include "education/fingerprint.hpp"
#include "education/first_charge.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

constexpr std::array<std::string_view, 5> kStatuses = {"trial", "active", "paused", "completed", "cancelled"};

struct Transition {
  std::string_view from;
  std::string_view to;
};
constexpr Transition kTransitions[] = {
    {"trial", "active"},     {"trial", "completed"},  {"trial", "cancelled"},
    {"active", "paused"},    {"active", "completed"}, {"active", "cancelled"},
    {"paused", "active"},    {"paused", "completed"}, {"paused", "cancelled"},
};

Result<void> check_fee(std::int64_t agreed_fee_cents, std::int64_t discount_cents) {
  if (agreed_fee_cents < 0 || discount_cents < 0 || discount_cents > agreed_fee_cents)
    return refuse("Invalid enrollment fee or discount");
  return {};
}

Result<std::string> check_initial_status(std::string_view status, std::string_view refusal) {
  std::string trimmed = TRY(require_text_field(status, "Enrollment status", 40));
  if (trimmed != "trial" && trimmed != "active") return refuse(refusal);
  return trimmed;
}

}  // namespace

bool is_allowed_enrollment_transition(std::string_view from, std::string_view to) {
  if (std::find(kStatuses.begin(), kStatuses.end(), from) == kStatuses.end()) return false;
  if (from == to) return true;
  return std::any_of(std::begin(kTransitions), std::end(kTransitions),
                     [&](const Transition& t) { return t.from == from && t.to == to; });
}

Result<EducationEnrollmentResult> db_education_create_enrollment(db::Database& database,
                                                                 const EducationEnrollmentInput& input,
                                                                 const WriteContext& context) {
  const auto start = TRY(parse_date_field(input.start_date, "Enrollment start date"));
  const auto first_due = TRY(parse_date_field(input.first_due_date, "First due date"));
  if (!is_billing_mode(input.billing_mode)) return refuse("Unsupported billing mode");
  TRY(check_fee(input.agreed_fee_cents, input.discount_cents));
  const std::string status =
      TRY(check_initial_status(input.initial_status, "Enrollment must start as active or trial"));
  const IdempotentRequest request{"enrollment.create", input.idempotency_key, request_hash(input)};

  EducationEnrollmentResult result;
  return run_education_write<EducationEnrollmentResult>(
      database, context, request,
      [](db::Connection&, const std::string& stored) -> Result<EducationEnrollmentResult> {
        auto replayed = read_education_enrollment_result(stored);
        if (!replayed) return refuse("Stored enrollment result is invalid");
        return std::move(*replayed);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        TRY(require_student_available(scope.connection, input.student_id, "Student is not available for enrollment"));
        auto group = TRY(read_group_seats(scope.connection, input.group_id));
        if (!group) return refuse("Group not found");
        TRY(require_open_seat(*group));
        const auto group_end = TRY(require_within_group_dates(*group, start));

        NewEnrollment enrollment{new_prefixed_id("edu-enrollment", context.now),
                                 input.student_id,
                                 input.group_id,
                                 input.start_date,
                                 input.billing_mode,
                                 input.agreed_fee_cents,
                                 input.discount_cents,
                                 status,
                                 next_monthly_charge_date(input.billing_mode, first_due, group_end)};
        const std::string period_key =
            make_billing_period_key(input.billing_mode, first_due, enrollment.id, std::nullopt);
        TRY(insert_enrollment(scope, enrollment));
        TRY(move_pipeline_for_enrollment(scope, input.student_id, status, LostStudents::Keep));
        result.enrollment_id = enrollment.id;
        result.charge_id = TRY(insert_first_charge(
            scope, FirstCharge{input.student_id, enrollment.id, input.billing_mode, status,
                               input.agreed_fee_cents - input.discount_cents, first_due, period_key}));
        result.version = 1;

        std::string stored = write_education_result(result);
        const std::string details = json::to_text(json::Value::object({
            {"charge_id", json::json_value_from_opt_str(result.charge_id)},
            {"group_id", json::Value(input.group_id)},
            {"student_id", json::Value(input.student_id)},
        }));
        auto audit = education_audit("education.enrollment.created", context, details, "education_enrollment",
                                     result.enrollment_id, stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<EducationEnrollmentResult> { return result; });
}

Result<std::int64_t> db_education_update_enrollment_status(db::Database& database,
                                                           const EducationEnrollmentStatusInput& input,
                                                           const WriteContext& context) {
  const std::string status = TRY(require_text_field(input.status, "Status", 40));
  if (std::find(kStatuses.begin(), kStatuses.end(), status) == kStatuses.end())
    return refuse("Unsupported enrollment status");
  const IdempotentRequest request{"enrollment.status", input.idempotency_key, request_hash(input)};

  std::int64_t version = 0;
  return run_education_write<std::int64_t>(
      database, context, request,
      stored_version_result,
      [&](WriteScope& scope) -> Result<WriteEffects> {
        auto current = TRY(db::query_optional_row(scope.connection,
                                                  "SELECT status FROM education_enrollments WHERE id=?1",
                                                  {input.enrollment_id}, db::read_text));
        if (!current) return refuse("Enrollment not found");
        if (!is_allowed_enrollment_transition(*current, status)) return refuse("Invalid enrollment status transition");
        TRY(require_one_row(
            TRY(db::conn_execute(scope.connection,
                                 "UPDATE education_enrollments SET status=?1,updated_at=?2,version=version+1 "
                                 "WHERE id=?3 AND version=?4",
                                 {status, scope.timestamp, input.enrollment_id, input.expected_version})),
            kEnrollmentConflict));
        version = TRY(db::query_row(scope.connection, "SELECT version FROM education_enrollments WHERE id=?1",
                                    {input.enrollment_id}, db::read_int64));

        std::string stored = json::to_text(json::Value::object({
            {"enrollment_id", json::Value(input.enrollment_id)},
            {"version", json::Value(version)},
        }));
        const std::string details = json::to_text(json::Value::object({
            {"from", json::Value(*current)},
            {"to", json::Value(status)},
        }));
        auto audit = education_audit("education.enrollment.status_changed", context, details, "education_enrollment",
                                     input.enrollment_id, stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<std::int64_t> { return version; });
}

}  // namespace pos::education
