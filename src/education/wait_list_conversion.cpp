#include "education/wait_list_conversion.hpp"

#include "db/statement.hpp"
#include "education/enrollment_billing.hpp"
#include "education/enrollment_placement.hpp"
#include "education/fingerprint.hpp"
#include "education/first_charge.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

struct OpenEntry {
  std::string group_id;
  std::string student_id;
  std::string status;
  std::string preferred_start_date;
  std::string billing_mode;
  std::int64_t agreed_fee_cents = 0;
  std::int64_t discount_cents = 0;
};

Result<std::optional<OpenEntry>> read_entry(db::Connection& connection, std::string_view id) {
  return db::query_optional_row(
      connection,
      "SELECT group_id, student_id, status, preferred_start_date, billing_mode, agreed_fee_cents, discount_cents "
      "FROM education_waitlist_entries WHERE id=?1",
      {id}, [](const db::Row& row) -> Result<OpenEntry> {
        return OpenEntry{TRY(row.get_text(0)), TRY(row.get_text(1)),  TRY(row.get_text(2)),
                         TRY(row.get_text(3)), TRY(row.get_text(4)),  TRY(row.get_int64(5)),
                         TRY(row.get_int64(6))};
      });
}

// Start bound first: a preferred date before the group's start is refused
// before the end date is read.
Result<std::chrono::sys_days> require_within_dates(const GroupSeats& group, std::chrono::sys_days day) {
  constexpr std::string_view kOutside = "Enrollment start date must be within the group date range";
  const auto start = TRY(parse_date_field(group.start_date, "Group start date"));
  if (day < start) return refuse(kOutside);
  const auto end = TRY(parse_date_field(group.end_date, "Group end date"));
  if (day > end) return refuse(kOutside);
  return end;
}

}  // namespace

Result<EducationEnrollmentResult> db_education_convert_waitlist(db::Database& database,
                                                                const EducationWaitlistConvertInput& input,
                                                                const WriteContext& context) {
  const auto first_due = TRY(parse_date_field(input.first_due_date, "First due date"));
  const std::string status = TRY(require_text_field(input.initial_status, "Enrollment status", 40));
  if (status != "trial" && status != "active") return refuse("Enrollment must start as active or trial");
  const IdempotentRequest request{"waitlist.convert", input.idempotency_key, request_hash(input)};

  EducationEnrollmentResult result;
  return run_education_write<EducationEnrollmentResult>(
      database, context, request,
      [](db::Connection&, const std::string& stored) -> Result<EducationEnrollmentResult> {
        auto replayed = read_education_enrollment_result(stored);
        if (!replayed) return refuse("Stored waitlist convert result is invalid");
        return std::move(*replayed);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        auto entry = TRY(read_entry(connection, input.waitlist_id));
        if (!entry) return refuse("Waitlist entry not found");
        if (entry->status != "waiting" && entry->status != "offered")
          return refuse("Waitlist entry is not convertible");
        const auto start = TRY(parse_date_field(entry->preferred_start_date, "Preferred start date"));
        TRY(require_student_available(connection, entry->student_id, "Student is not available for enrollment"));
        auto group = TRY(read_group_seats(connection, entry->group_id));
        if (!group) return refuse("Group not found");
        TRY(require_open_seat(*group));
        const auto group_end = TRY(require_within_dates(*group, start));

        NewEnrollment enrollment{new_prefixed_id("edu-enrollment", context.now),
                                 entry->student_id,
                                 entry->group_id,
                                 entry->preferred_start_date,
                                 entry->billing_mode,
                                 entry->agreed_fee_cents,
                                 entry->discount_cents,
                                 status,
                                 next_monthly_charge_date(entry->billing_mode, first_due, group_end)};
        const std::string period_key =
            make_billing_period_key(entry->billing_mode, first_due, enrollment.id, std::nullopt);
        TRY(insert_enrollment(scope, enrollment));
        TRY(move_pipeline_for_enrollment(scope, entry->student_id, status, LostStudents::Move));
        result.enrollment_id = enrollment.id;
        result.charge_id = TRY(insert_first_charge(
            scope, FirstCharge{entry->student_id, enrollment.id, entry->billing_mode, status,
                               entry->agreed_fee_cents - entry->discount_cents, first_due, period_key}));
        result.version = 1;
        TRY(require_one_row(
            TRY(db::conn_execute(connection,
                                 "UPDATE education_waitlist_entries SET status='converted',converted_enrollment_id=?1,"
                                 "updated_at=?2,version=version+1 WHERE id=?3 AND version=?4 AND "
                                 "status IN ('waiting','offered')",
                                 {enrollment.id, scope.timestamp, input.waitlist_id, input.expected_version})),
            kWaitlistConflict));

        std::string stored = write_education_result(result);
        const std::string details = json::to_text(json::Value::object({
            {"enrollment_id", json::Value(result.enrollment_id)},
            {"waitlist_id", json::Value(input.waitlist_id)},
        }));
        auto audit = education_audit("education.waitlist.converted", context, details, "education_waitlist",
                                     input.waitlist_id, stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<EducationEnrollmentResult> { return result; });
}

}  // namespace pos::education
