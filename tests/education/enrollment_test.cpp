// Enrolments: creation with its first charge, the checks before and inside the
// transaction, seats, replays and status changes.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "education/enrollment_store.hpp"
#include "enrolment_test_support.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationEnrollments : public test::EnrolmentTest {
 protected:
  EducationEnrollmentInput input(const std::string& student, const std::string& group,
                                 const std::string& mode = "monthly", std::int64_t fee = 20000,
                                 std::int64_t discount = 0, const std::string& status = "active") {
    return EducationEnrollmentInput{student, group,    "2025-01-06", mode, fee, "2025-01-31",
                                    discount, status, key()};
  }
};

TEST_F(EducationEnrollments, FirstChargeFollowsModeStatusAndNetFee) {
  const std::string group = seed_group("Maths", 50, "2025-01-06", "2025-06-27");
  struct Case {
    const char* mode;
    const char* status;
    std::int64_t fee;
    std::int64_t discount;
    std::optional<std::int64_t> charged;
    const char* description;
    const char* period_key;  // "package:" is followed by the enrolment id
    const char* next_charge;
    const char* pipeline;
  };
  const Case cases[] = {
      {"term", "active", 50000, 5000, 45000, "Term course fee", "term:2025-01-31", "<null>", "enrolled"},
      {"monthly", "active", 20000, 0, 20000, "Monthly course fee - 2025-01", "month:2025-01", "2025-02-28",
       "enrolled"},
      {"package", "active", 90000, 89999, 1, "Course package fee", "package:", "<null>", "enrolled"},
      {"monthly", "trial", 20000, 0, std::nullopt, "", "", "2025-02-28", "trial_booked"},
      {"term", "trial", 50000, 0, std::nullopt, "", "", "<null>", "trial_booked"},
      {"per_session", "active", 3000, 0, std::nullopt, "", "", "<null>", "enrolled"},
      {"per_hour", "active", 3000, 0, std::nullopt, "", "", "<null>", "enrolled"},
      {"term", "active", 50000, 50000, std::nullopt, "", "", "<null>", "enrolled"},
      {"monthly", "active", 0, 0, std::nullopt, "", "", "2025-02-28", "enrolled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.status + " " + std::to_string(c.fee - c.discount));
    const std::string student = seed_student("Student", "active", "lead");
    auto made = db_education_create_enrollment(database(), input(student, group, c.mode, c.fee, c.discount, c.status),
                                               actor());
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_EQ(made->version, 1);
    const std::string id = made->enrollment_id;
    EXPECT_EQ(id.rfind("edu-enrollment-", 0), 0u);
    EXPECT_EQ(column("education_enrollments", "status", id), c.status);
    EXPECT_EQ(column("education_enrollments", "next_charge_date", id), c.next_charge);
    EXPECT_EQ(column("education_enrollments", "end_date", id), "<null>");
    EXPECT_EQ(pipeline(student), c.pipeline);
    if (!c.charged) {
      EXPECT_EQ(made->charge_id, std::nullopt);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_charges WHERE enrollment_id='" + id + "'"), 0);
      continue;
    }
    ASSERT_TRUE(made->charge_id);
    const std::string& charge = *made->charge_id;
    EXPECT_EQ(column("education_charges", "amount_cents", charge), std::to_string(*c.charged));
    EXPECT_EQ(column("education_charges", "description", charge), c.description);
    const std::string expected_key =
        std::string(c.period_key) == "package:" ? "package:" + id : std::string(c.period_key);
    EXPECT_EQ(column("education_charges", "billing_period_key", charge), expected_key);
    EXPECT_EQ(column("education_charges", "due_date", charge), "2025-01-31");
    EXPECT_EQ(column("education_charges", "status", charge), "open");
    EXPECT_EQ(column("education_charges", "student_id", charge), student);
    EXPECT_EQ(column("education_charges", "enrollment_id", charge), id);
  }
}

TEST_F(EducationEnrollments, FieldChecksComeFirstAndInOrder) {
  const std::string group = seed_group("Maths");
  const std::string student = seed_student("Lina");
  auto with = [&](auto change) {
    auto in = input(student, group);
    change(in);
    return in;
  };
  struct Case {
    EducationEnrollmentInput input;
    const char* message;
  };
  const Case cases[] = {
      {with([](auto& in) { in.start_date = "2025-1-06"; }), "Enrollment start date must use YYYY-MM-DD"},
      {with([](auto& in) { in.start_date = " 2025-01-06"; }), "Enrollment start date must use YYYY-MM-DD"},
      {with([](auto& in) { in.first_due_date = "2025-02-30"; }), "First due date must use YYYY-MM-DD"},
      {with([](auto& in) { in.billing_mode = "Monthly"; }), "Unsupported billing mode"},
      {with([](auto& in) { in.billing_mode = "monthly "; }), "Unsupported billing mode"},
      {with([](auto& in) { in.discount_cents = 20001; }), "Invalid enrollment fee or discount"},
      {with([](auto& in) { in.discount_cents = -1; }), "Invalid enrollment fee or discount"},
      {with([](auto& in) { in.agreed_fee_cents = -1; in.discount_cents = -2; }), "Invalid enrollment fee or discount"},
      {with([](auto& in) { in.initial_status = "  "; }), "Enrollment status is required"},
      {with([](auto& in) { in.initial_status = std::string(41, 'a'); }), "Enrollment status is too long"},
      {with([](auto& in) { in.initial_status = "paused"; }), "Enrollment must start as active or trial"},
      {with([](auto& in) { in.idempotency_key = " "; }), "Idempotency key is required"},
      {with([](auto& in) { in.start_date = "bad"; in.billing_mode = "bad"; }), "Enrollment start date must use YYYY-MM-DD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of(db_education_create_enrollment(database(), c.input, actor())), refusal(c.message))
        << c.message;
  EXPECT_EQ(count("education_enrollments"), 0);
  EXPECT_EQ(count("education_idempotency_operations"), 0);

  // A trimmed status is taken.
  auto trimmed = db_education_create_enrollment(database(), with([](auto& in) { in.initial_status = " trial "; }),
                                                actor());
  ASSERT_TRUE(trimmed) << trimmed.error().message;
  EXPECT_EQ(column("education_enrollments", "status", trimmed->enrollment_id), "trial");
}

TEST_F(EducationEnrollments, StudentGroupAndDatesMustAllowTheEnrolment) {
  const std::string open = seed_group("Open", 10, "2025-01-06", "2025-06-27");
  const std::string active = seed_student("Active");
  struct Case {
    std::string student;
    std::string group;
    std::string start;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {seed_student("Paused", "paused"), open, "2025-01-06", nullptr},
      {seed_student("Completed", "completed"), open, "2025-01-06", "Student is not available for enrollment"},
      {seed_student("Archived", "archived"), open, "2025-01-06", "Student is not available for enrollment"},
      {"edu-student-missing", open, "2025-01-06", "Student is not available for enrollment"},
      {active, "edu-group-missing", "2025-01-06", "Group not found"},
      {active, seed_group("Draft", 10, "2025-01-06", "2025-06-27", "monthly", 1, "draft"), "2025-06-27", nullptr},
      {active, seed_group("Suspended", 10, "2025-01-06", "2025-06-27", "monthly", 1, "suspended"), "2025-01-06",
       "Group is not open for enrollment"},
      {active, seed_group("Done", 10, "2025-01-06", "2025-06-27", "monthly", 1, "completed"), "2025-01-06",
       "Group is not open for enrollment"},
      {active, seed_group("Old", 10, "2025-01-06", "2025-06-27", "monthly", 1, "archived"), "2025-01-06",
       "Group is not open for enrollment"},
      {active, open, "2025-01-05", "Enrollment start date must be within the group date range"},
      {active, open, "2025-06-28", "Enrollment start date must be within the group date range"},
      {active, open, "2025-06-27", nullptr},
  };
  for (const auto& c : cases) {
    auto in = input(c.student, c.group);
    in.start_date = c.start;
    const auto made = db_education_create_enrollment(database(), in, actor());
    EXPECT_EQ(failure_of(made), c.message ? refusal(c.message) : "<ok>") << c.student << " " << c.start;
  }
  EXPECT_EQ(count("education_enrollments"), 3);
  EXPECT_EQ(audit_rows("education.enrollment.created"), 3);
}

TEST_F(EducationEnrollments, TrialActiveAndPausedEnrolmentsHoldTheSeats) {
  const std::string group = seed_group("Small", 3);
  seed_enrollment(seed_student("A"), group, "active");
  seed_enrollment(seed_student("B"), group, "paused");
  seed_enrollment(seed_student("C"), group, "completed");
  seed_enrollment(seed_student("D"), group, "cancelled");
  const std::string twice = seed_student("E");
  const auto first = db_education_create_enrollment(database(), input(twice, group, "monthly", 20000, 0, "trial"),
                                                    actor());
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(failure_of(db_education_create_enrollment(database(), input(seed_student("F"), group), actor())),
            refusal("GROUP_CAPACITY_REACHED"));

  // The same student twice in one group is refused by the database.
  const std::string roomy = seed_group("Roomy", 10);
  ASSERT_TRUE(db_education_create_enrollment(database(), input(twice, roomy), actor()));
  const auto again = db_education_create_enrollment(database(), input(twice, roomy), actor());
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().message.find("UNIQUE constraint failed"), std::string::npos) << again.error().message;
  exec("UPDATE education_enrollments SET status='completed' WHERE group_id='" + roomy + "'");
  EXPECT_TRUE(db_education_create_enrollment(database(), input(twice, roomy), actor()));
}

TEST_F(EducationEnrollments, LostStudentsStayLost) {
  const std::string group = seed_group("Maths");
  const std::string lost = seed_student("Lost", "active", "lost");
  ASSERT_TRUE(db_education_create_enrollment(database(), input(lost, group), actor()));
  EXPECT_EQ(pipeline(lost), "lost");
  EXPECT_EQ(column("education_students", "version", lost), "1");
}

TEST_F(EducationEnrollments, ReplayAnswersTheStoredResultAndWritesNothing) {
  const std::string group = seed_group("Maths");
  const std::string student = seed_student("Lina");
  const auto in = input(student, group, "term", 50000, 5000);
  const auto first = db_education_create_enrollment(database(), in, actor());
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(first->charge_id);

  const std::string stored = text("SELECT result_json FROM education_idempotency_operations");
  EXPECT_EQ(stored, "{\"enrollment_id\":\"" + first->enrollment_id + "\",\"charge_id\":\"" + *first->charge_id +
                        "\",\"version\":1}");
  EXPECT_EQ(text("SELECT operation_kind FROM education_idempotency_operations"), "enrollment.create");
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.enrollment.created'"),
            "{\"charge_id\":\"" + *first->charge_id + "\",\"group_id\":\"" + group + "\",\"student_id\":\"" +
                student + "\"}");
  // The audit writer keeps JSON values with their members sorted.
  EXPECT_EQ(text("SELECT entity_type || ' ' || entity_id || ' ' || new_value || ' ' || user FROM audit_log "
                 "WHERE action='education.enrollment.created'"),
            "education_enrollment " + first->enrollment_id + " {\"charge_id\":\"" + *first->charge_id +
                "\",\"enrollment_id\":\"" + first->enrollment_id + "\",\"version\":1} " + user_name_);
  EXPECT_EQ(column("education_enrollments", "created_by_name", first->enrollment_id), user_name_);
  EXPECT_EQ(column("education_enrollments", "created_at", first->enrollment_id), "2025-03-04T09:15:02.123+00:00");

  // Even after the enrolment moved on, the replay answers what was stored.
  exec("UPDATE education_enrollments SET status='cancelled'");
  const auto again = db_education_create_enrollment(database(), in, actor());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(count("education_enrollments"), 1);
  EXPECT_EQ(count("education_charges"), 1);
  EXPECT_EQ(audit_rows("education.enrollment.created"), 1);

  auto changed = in;
  changed.discount_cents = 5001;
  EXPECT_EQ(failure_of(db_education_create_enrollment(database(), changed, actor())),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
  EXPECT_EQ(count("education_enrollments"), 1);
}

TEST_F(EducationEnrollments, TransitionTable) {
  const char* statuses[] = {"trial", "active", "paused", "completed", "cancelled", "Active", ""};
  const std::set<std::pair<std::string, std::string>> allowed = {
      {"trial", "trial"},      {"trial", "active"},      {"trial", "completed"},  {"trial", "cancelled"},
      {"active", "active"},    {"active", "paused"},     {"active", "completed"}, {"active", "cancelled"},
      {"paused", "paused"},    {"paused", "active"},     {"paused", "completed"}, {"paused", "cancelled"},
      {"completed", "completed"}, {"cancelled", "cancelled"},
  };
  for (const char* from : statuses)
    for (const char* to : statuses)
      EXPECT_EQ(is_allowed_enrollment_transition(from, to), allowed.contains({from, to})) << from << " -> " << to;
}

TEST_F(EducationEnrollments, StatusChangesAreCheckedGuardedAndVersioned) {
  const std::string group = seed_group("Maths");
  const std::string student = seed_student("Lina");
  const std::string id = seed_enrollment(student, group, "active");
  exec("UPDATE education_enrollments SET next_charge_date='2025-02-06'");
  auto change = [&](const std::string& status, std::int64_t expected) {
    return db_education_update_enrollment_status(database(), {id, status, expected, key()}, actor());
  };
  EXPECT_EQ(change(" paused ", 1).value_or(-1), 2);
  EXPECT_EQ(change("active", 2).value_or(-1), 3);
  EXPECT_EQ(change("active", 3).value_or(-1), 4);  // same status: accepted and versioned
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.enrollment.status_changed' "
                 "ORDER BY id DESC LIMIT 1"),
            "{\"from\":\"active\",\"to\":\"active\"}");
  EXPECT_EQ(failure_of(change("paused", 3)), refusal("EDUCATION_ENROLLMENT_CONFLICT"));
  EXPECT_EQ(failure_of(change("trial", 3)), refusal("Invalid enrollment status transition"));  // stale too
  EXPECT_EQ(failure_of(change("", 4)), refusal("Status is required"));
  EXPECT_EQ(failure_of(change("on_hold", 4)), refusal("Unsupported enrollment status"));
  EXPECT_EQ(failure_of(db_education_update_enrollment_status(database(), {"edu-enrollment-x", "active", 1, key()},
                                                             actor())),
            refusal("Enrollment not found"));
  EXPECT_EQ(change("completed", 4).value_or(-1), 5);
  EXPECT_EQ(failure_of(change("active", 5)), refusal("Invalid enrollment status transition"));
  // Nothing but the status moved.
  EXPECT_EQ(column("education_enrollments", "next_charge_date", id), "2025-02-06");
  EXPECT_EQ(column("education_enrollments", "end_date", id), "<null>");
  EXPECT_EQ(column("education_students", "version", student), "1");
  EXPECT_EQ(audit_rows("education.enrollment.status_changed"), 4);

  // A replay answers the stored version without writing.
  const EducationEnrollmentStatusInput cancel{id, "cancelled", 5, "k-final"};
  EXPECT_EQ(failure_of(db_education_update_enrollment_status(database(), cancel, actor())),
            refusal("Invalid enrollment status transition"));
  exec("UPDATE education_enrollments SET status='active'");
  ASSERT_EQ(db_education_update_enrollment_status(database(), cancel, actor()).value_or(-1), 6);
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations WHERE idempotency_key='k-final'"),
            "{\"enrollment_id\":\"" + id + "\",\"version\":6}");
  EXPECT_EQ(db_education_update_enrollment_status(database(), cancel, actor()).value_or(-1), 6);
  EXPECT_EQ(column("education_enrollments", "version", id), "6");
  EXPECT_EQ(audit_rows("education.enrollment.status_changed"), 5);
}

}  // namespace
}  // namespace pos::education
