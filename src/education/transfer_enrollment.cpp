#include "education/transfer_enrollment.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/enrollment_billing.hpp"
#include "education/enrollment_placement.hpp"
#include "education/fingerprint.hpp"
#include "education/first_charge.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

struct SourceEnrollment {
  std::string student_id;
  std::string group_id;
  std::string status;
  std::string billing_mode;
  std::int64_t agreed_fee_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t version = 0;
};

Result<std::optional<SourceEnrollment>> read_source(db::Connection& connection, std::string_view id) {
  return db::query_optional_row(
      connection,
      "SELECT student_id,group_id,status,billing_mode,agreed_fee_cents,discount_cents,version "
      "FROM education_enrollments WHERE id=?1",
      {id}, [](const db::Row& row) -> Result<SourceEnrollment> {
        return SourceEnrollment{TRY(row.get_text(0)),  TRY(row.get_text(1)),  TRY(row.get_text(2)),
                                TRY(row.get_text(3)),  TRY(row.get_int64(4)), TRY(row.get_int64(5)),
                                TRY(row.get_int64(6))};
      });
}

}  // namespace

Result<EducationTransferEnrollmentResult> db_education_transfer_enrollment(
    db::Database& database, const EducationTransferEnrollmentInput& input, const WriteContext& context) {
  const auto transfer_day = TRY(parse_date_field(input.start_date, "Transfer start date"));
  const std::string_view due_text =
      db::trim_unicode(input.first_due_date).empty() ? std::string_view(input.start_date) : input.first_due_date;
  const auto first_due = TRY(parse_date_field(due_text, "First due date"));
  const std::string status = TRY(require_text_field(input.initial_status, "Enrollment status", 40));
  if (status != "trial" && status != "active") return refuse("Transfer enrollment must start as active or trial");
  const std::string target = TRY(require_text_field(input.target_group_id, "Target group", 80));
  const IdempotentRequest request{"enrollment.transfer", input.idempotency_key, request_hash(input)};

  EducationTransferEnrollmentResult result;
  return run_education_write<EducationTransferEnrollmentResult>(
      database, context, request,
      [](db::Connection&, const std::string& stored) -> Result<EducationTransferEnrollmentResult> {
        auto replayed = read_transfer_enrollment_result(stored);
        if (!replayed) return refuse("Stored transfer result is invalid");
        return std::move(*replayed);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        auto source = TRY(read_source(connection, input.enrollment_id));
        if (!source) return refuse("Enrollment not found");
        if (source->version != input.expected_version) return refuse(kEnrollmentConflict);
        if (!is_occupying_status(source->status))
          return refuse("Only trial, active, or paused enrollments can be transferred");
        if (target == source->group_id) return refuse("Target group must be different from the current group");

        TRY(require_one_row(
            TRY(db::conn_execute(connection,
                                 "UPDATE education_enrollments SET status='completed',end_date=COALESCE(end_date,?1),"
                                 "updated_at=?2,version=version+1 WHERE id=?3 AND version=?4 AND "
                                 "status IN ('trial','active','paused')",
                                 {input.start_date, scope.timestamp, input.enrollment_id, input.expected_version})),
            kEnrollmentConflict));
        result.source_version = TRY(db::query_row(connection, "SELECT version FROM education_enrollments WHERE id=?1",
                                                  {input.enrollment_id}, db::read_int64));

        TRY(require_student_available(connection, source->student_id, "Student is not available for enrollment"));
        const auto already = TRY(db::query_row(
            connection,
            "SELECT COUNT(*) FROM education_enrollments WHERE student_id=?1 AND group_id=?2 AND "
            "status IN ('trial','active','paused')",
            {source->student_id, target}, db::read_int64));
        if (already > 0) return refuse("Student is already enrolled in this group");
        auto group = TRY(read_group_seats(connection, target));
        if (!group) return refuse("Target group not found");
        TRY(require_open_seat(*group));
        const auto group_end = TRY(require_within_group_dates(*group, transfer_day));

        const std::string billing_mode = input.keep_fee ? source->billing_mode : group->billing_mode;
        const std::int64_t agreed = input.keep_fee ? source->agreed_fee_cents : group->fee_amount_cents;
        const std::int64_t discount = input.keep_fee ? source->discount_cents : 0;
        if (agreed < 0 || discount < 0 || discount > agreed) return refuse("Invalid enrollment fee or discount");

        NewEnrollment enrollment{new_prefixed_id("edu-enrollment", context.now),
                                 source->student_id,
                                 target,
                                 input.start_date,
                                 billing_mode,
                                 agreed,
                                 discount,
                                 status,
                                 next_monthly_charge_date(billing_mode, first_due, group_end)};
        const std::string period_key = make_billing_period_key(billing_mode, first_due, enrollment.id, std::nullopt);
        TRY(insert_enrollment(scope, enrollment));
        TRY(move_pipeline_for_enrollment(scope, source->student_id, status, LostStudents::Keep));
        result.source_enrollment_id = input.enrollment_id;
        result.enrollment_id = enrollment.id;
        result.charge_id = TRY(insert_first_charge(scope, FirstCharge{source->student_id, enrollment.id, billing_mode,
                                                                      status, agreed - discount, first_due,
                                                                      period_key}));
        result.version = 1;

        std::string stored = write_education_result(result);
        const std::string details = json::to_text(json::Value::object({
            {"charge_id", json::json_value_from_opt_str(result.charge_id)},
            {"enrollment_id", json::Value(result.enrollment_id)},
            {"from_group_id", json::Value(source->group_id)},
            {"source_enrollment_id", json::Value(input.enrollment_id)},
            {"student_id", json::Value(source->student_id)},
            {"to_group_id", json::Value(target)},
        }));
        auto audit = education_audit("education.enrollment.transferred", context, details, "education_enrollment",
                                     result.enrollment_id, stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<EducationTransferEnrollmentResult> { return result; });
}

}  // namespace pos::education
