#include "education/enrollment_placement.hpp"

#include <algorithm>
#include <array>

#include "db/statement.hpp"
#include "education/identifiers.hpp"

namespace pos::education {

namespace {
constexpr std::array<std::string_view, 5> kBillingModes = {"term", "monthly", "package", "per_hour", "per_session"};
constexpr std::array<std::string_view, 3> kOccupying = {"trial", "active", "paused"};
}  // namespace

bool is_billing_mode(std::string_view mode) {
  return std::find(kBillingModes.begin(), kBillingModes.end(), mode) != kBillingModes.end();
}

bool is_occupying_status(std::string_view status) {
  return std::find(kOccupying.begin(), kOccupying.end(), status) != kOccupying.end();
}

Result<void> require_student_available(db::Connection& connection, std::string_view student_id,
                                       std::string_view refusal) {
  auto status = TRY(db::query_optional_row(connection, "SELECT status FROM education_students WHERE id=?1",
                                           {student_id}, db::read_text));
  if (!status || (*status != "active" && *status != "paused")) return refuse(refusal);
  return {};
}

Result<std::optional<GroupSeats>> read_group_seats(db::Connection& connection, std::string_view group_id) {
  return db::query_optional_row(
      connection,
      "SELECT g.capacity,(SELECT COUNT(*) FROM education_enrollments e WHERE e.group_id=g.id AND "
      "e.status IN ('trial','active','paused')),g.status,g.start_date,g.end_date,g.billing_mode,g.fee_amount_cents "
      "FROM education_groups g WHERE g.id=?1",
      {group_id}, [](const db::Row& row) -> Result<GroupSeats> {
        return GroupSeats{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_text(2)),
                          TRY(row.get_text(3)),  TRY(row.get_text(4)),  TRY(row.get_text(5)),
                          TRY(row.get_int64(6))};
      });
}

Result<void> require_open_seat(const GroupSeats& group) {
  if (group.status != "draft" && group.status != "active") return refuse("Group is not open for enrollment");
  if (group.occupied >= group.capacity) return refuse("GROUP_CAPACITY_REACHED");
  return {};
}

Result<std::chrono::sys_days> require_within_group_dates(const GroupSeats& group, std::chrono::sys_days day) {
  const auto start = TRY(parse_date_field(group.start_date, "Group start date"));
  const auto end = TRY(parse_date_field(group.end_date, "Group end date"));
  if (day < start || day > end) return refuse("Enrollment start date must be within the group date range");
  return end;
}

Result<void> insert_enrollment(WriteScope& scope, const NewEnrollment& e) {
  std::optional<std::string> next;
  if (e.next_charge_date) next = format_iso_date(*e.next_charge_date);
  TRY(db::conn_execute(scope.connection,
                       "INSERT INTO education_enrollments(id,student_id,group_id,start_date,billing_mode,"
                       "agreed_fee_cents,discount_cents,status,next_charge_date,created_by_user_id,created_by_name,"
                       "created_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?12)",
                       {e.id, e.student_id, e.group_id, e.start_date, e.billing_mode, e.agreed_fee_cents,
                        e.discount_cents, e.status, next, scope.context.user_id, scope.context.user_name,
                        scope.timestamp}));
  return {};
}

Result<void> move_pipeline_for_enrollment(WriteScope& scope, std::string_view student_id,
                                          std::string_view enrollment_status, LostStudents lost) {
  const std::string_view pipeline = enrollment_status == "trial" ? "trial_booked" : "enrolled";
  const std::string_view sql =
      lost == LostStudents::Keep
          ? "UPDATE education_students SET pipeline_status=?1,updated_at=?2,version=version+1 "
            "WHERE id=?3 AND pipeline_status <> 'lost'"
          : "UPDATE education_students SET pipeline_status=?1,updated_at=?2,version=version+1 WHERE id=?3";
  TRY(db::conn_execute(scope.connection, sql, {pipeline, scope.timestamp, student_id}));
  return {};
}

}  // namespace pos::education
