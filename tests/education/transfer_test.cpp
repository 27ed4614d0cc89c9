// Moving an enrolment to another group: the terms kept or taken from the
// target, the checks, and the whole move rolled back on any failure.
#include <gtest/gtest.h>

#include "education/transfer_enrollment.hpp"
#include "enrolment_test_support.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationTransfers : public test::EnrolmentTest {
 protected:
  void SetUp() override {
    EnrolmentTest::SetUp();
    student_ = seed_student("Lina", "active", "trial_booked");
    from_ = seed_group("From", 10, "2025-01-06", "2025-06-27", "monthly", 30000);
    to_ = seed_group("To", 10, "2025-02-03", "2025-06-27", "per_session", 2500);
    source_ = seed_enrollment(student_, from_, "active", "monthly", 30000, 5000);
  }
  EducationTransferEnrollmentInput input(const std::string& target, const std::string& start = "2025-03-10",
                                         const std::string& first_due = "", bool keep_fee = true,
                                         std::int64_t expected = 1, const std::string& status = "active") {
    return EducationTransferEnrollmentInput{source_, target, start, first_due, status, keep_fee, expected, key()};
  }
  // The source as it stands: status, end date, version.
  std::string source_state() {
    return column("education_enrollments", "status", source_) + " " +
           column("education_enrollments", "end_date", source_) + " " +
           column("education_enrollments", "version", source_);
  }

  std::string student_, from_, to_, source_;
};

TEST_F(EducationTransfers, KeepingTheFeeMovesTheTermsAndBillsOnTheTransferDate) {
  const auto moved = db_education_transfer_enrollment(database(), input(" " + to_ + " "), actor());
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(moved->source_enrollment_id, source_);
  EXPECT_EQ(moved->source_version, 2);
  EXPECT_EQ(moved->version, 1);
  EXPECT_EQ(source_state(), "completed 2025-03-10 2");

  const std::string& id = moved->enrollment_id;
  EXPECT_EQ(text("SELECT group_id || ' ' || start_date || ' ' || billing_mode || ' ' || agreed_fee_cents || ' ' || "
                 "discount_cents || ' ' || status || ' ' || next_charge_date FROM education_enrollments WHERE id='" +
                 id + "'"),
            to_ + " 2025-03-10 monthly 30000 5000 active 2025-04-10");
  ASSERT_TRUE(moved->charge_id);
  EXPECT_EQ(text("SELECT amount_cents || ' ' || due_date || ' ' || description || ' ' || billing_period_key "
                 "FROM education_charges WHERE id='" + *moved->charge_id + "'"),
            "25000 2025-03-10 Monthly course fee - 2025-03 month:2025-03");
  EXPECT_EQ(pipeline(student_), "enrolled");

  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.enrollment.transferred'"),
            "{\"charge_id\":\"" + *moved->charge_id + "\",\"enrollment_id\":\"" + id + "\",\"from_group_id\":\"" +
                from_ + "\",\"source_enrollment_id\":\"" + source_ + "\",\"student_id\":\"" + student_ +
                "\",\"to_group_id\":\"" + to_ + "\"}");
  EXPECT_EQ(text("SELECT entity_id FROM audit_log WHERE action='education.enrollment.transferred'"), id);
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations"),
            "{\"source_enrollment_id\":\"" + source_ + "\",\"source_version\":2,\"enrollment_id\":\"" + id +
                "\",\"charge_id\":\"" + *moved->charge_id + "\",\"version\":1}");
}

TEST_F(EducationTransfers, TakingTheTargetTermsDropsTheDiscount) {
  exec("UPDATE education_enrollments SET end_date='2025-03-01' WHERE id='" + source_ + "'");
  const auto moved = db_education_transfer_enrollment(database(), input(to_, "2025-03-10", "2025-03-15", false),
                                                      actor());
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(moved->charge_id, std::nullopt);  // per-session billing charges nothing up front
  EXPECT_EQ(source_state(), "completed 2025-03-01 2");  // an end date already set stays
  EXPECT_EQ(text("SELECT billing_mode || ' ' || agreed_fee_cents || ' ' || discount_cents || ' ' || "
                 "COALESCE(next_charge_date,'<null>') FROM education_enrollments WHERE id='" +
                 moved->enrollment_id + "'"),
            "per_session 2500 0 <null>");

  // A trial start charges nothing either, but books the trial.
  const std::string monthly = seed_group("Monthly", 10, "2025-01-06", "2025-06-27", "monthly", 18000);
  const auto trial = db_education_transfer_enrollment(
      database(),
      EducationTransferEnrollmentInput{moved->enrollment_id, monthly, "2025-04-01", "", "trial", false, 1, key()},
      actor());
  ASSERT_TRUE(trial) << trial.error().message;
  EXPECT_EQ(trial->charge_id, std::nullopt);
  EXPECT_EQ(column("education_enrollments", "next_charge_date", trial->enrollment_id), "2025-05-01");
  EXPECT_EQ(pipeline(student_), "trial_booked");
  EXPECT_EQ(count("education_charges"), 0);
}

TEST_F(EducationTransfers, RefusalsLeaveTheSourceOpen) {
  const std::string full = seed_group("Full", 1);
  seed_enrollment(seed_student("Other"), full);
  const std::string already = seed_group("Already", 10);
  const std::string closed = seed_group("Closed", 10, "2025-01-06", "2025-06-27", "monthly", 100, "suspended");
  struct Case {
    EducationTransferEnrollmentInput input;
    const char* message;
  };
  auto with_source = [&](std::string id) {
    auto in = input(to_);
    in.enrollment_id = std::move(id);
    return in;
  };
  const Case cases[] = {
      {input(to_, "2025-3-10"), "Transfer start date must use YYYY-MM-DD"},
      {input(to_, "2025-03-10", "2025-02-29"), "First due date must use YYYY-MM-DD"},
      {input(to_, "2025-03-10", "", true, 1, "paused"), "Transfer enrollment must start as active or trial"},
      {input("  "), "Target group is required"},
      {input(std::string(81, 'g')), "Target group is too long"},
      {with_source("edu-enrollment-missing"), "Enrollment not found"},
      {input(to_, "2025-03-10", "", true, 7), "EDUCATION_ENROLLMENT_CONFLICT"},
      {with_source(seed_enrollment(student_, full, "completed")),
       "Only trial, active, or paused enrollments can be transferred"},
      {with_source(seed_enrollment(student_, full, "cancelled")),
       "Only trial, active, or paused enrollments can be transferred"},
      {input(" " + from_), "Target group must be different from the current group"},
      {input("edu-group-missing"), "Target group not found"},
      {input(closed), "Group is not open for enrollment"},
      {input(full), "GROUP_CAPACITY_REACHED"},
      {input(to_, "2025-02-02"), "Enrollment start date must be within the group date range"},
      {input(already), "Student is already enrolled in this group"},
  };
  seed_enrollment(student_, already, "paused");
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(db_education_transfer_enrollment(database(), c.input, actor())), refusal(c.message))
        << c.message;
    EXPECT_EQ(source_state(), "active <null> 1") << c.message;
  }
  exec("UPDATE education_students SET status='archived' WHERE id='" + student_ + "'");
  EXPECT_EQ(failure_of(db_education_transfer_enrollment(database(), input(to_), actor())),
            refusal("Student is not available for enrollment"));
  EXPECT_EQ(source_state(), "active <null> 1");
  EXPECT_EQ(count("education_idempotency_operations"), 0);
  EXPECT_EQ(audit_rows("education.enrollment.transferred"), 0);
}

TEST_F(EducationTransfers, ALateFailureRollsBackTheWholeMove) {
  break_inserts_into("education_charges");
  const auto moved = db_education_transfer_enrollment(database(), input(to_), actor());
  EXPECT_EQ(failure_of(moved), "forced failure");
  EXPECT_EQ(source_state(), "active <null> 1");
  EXPECT_EQ(count("education_enrollments"), 1);
  EXPECT_EQ(pipeline(student_), "trial_booked");
  EXPECT_EQ(column("education_students", "version", student_), "1");
  EXPECT_EQ(count("education_idempotency_operations"), 0);
  EXPECT_EQ(audit_rows("education.enrollment.transferred"), 0);
}

TEST_F(EducationTransfers, ReplayAnswersTheStoredResult) {
  const auto in = input(to_);
  const auto first = db_education_transfer_enrollment(database(), in, actor());
  ASSERT_TRUE(first) << first.error().message;
  exec("UPDATE education_enrollments SET version=version+5");
  const auto again = db_education_transfer_enrollment(database(), in, actor());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(count("education_enrollments"), 2);
  EXPECT_EQ(count("education_charges"), 1);
  EXPECT_EQ(audit_rows("education.enrollment.transferred"), 1);
  auto other = in;
  other.keep_fee = false;
  EXPECT_EQ(failure_of(db_education_transfer_enrollment(database(), other, actor())),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
}

}  // namespace
}  // namespace pos::education
