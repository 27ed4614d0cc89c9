// Converting a wait-list entry into an enrolment on the entry's terms.
#include <gtest/gtest.h>

#include "education/wait_list_conversion.hpp"
#include "enrolment_test_support.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationWaitlistConversion : public test::EnrolmentTest {
 protected:
  void SetUp() override {
    EnrolmentTest::SetUp();
    group_ = seed_group("Maths", 2, "2025-01-06", "2025-12-31");
    student_ = seed_student("Lina", "active", "lost");
  }
  EducationWaitlistConvertInput input(const std::string& entry, const std::string& first_due = "2025-01-31",
                                      const std::string& status = "active", std::int64_t expected = 1) {
    return EducationWaitlistConvertInput{entry, first_due, status, expected, key()};
  }
  std::string entry_state(const std::string& id) {
    return column("education_waitlist_entries", "status", id) + " " +
           column("education_waitlist_entries", "converted_enrollment_id", id) + " " +
           column("education_waitlist_entries", "version", id);
  }

  std::string group_, student_;
};

TEST_F(EducationWaitlistConversion, TheEntryBecomesAnEnrolmentOnItsTerms) {
  const std::string entry = seed_waitlist(student_, group_, "offered", "term", 100000, 20000, "2025-02-03");
  const auto made = db_education_convert_waitlist(database(), input(entry), actor());
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->version, 1);
  const std::string& id = made->enrollment_id;
  EXPECT_EQ(text("SELECT student_id || ' ' || group_id || ' ' || start_date || ' ' || billing_mode || ' ' || "
                 "agreed_fee_cents || ' ' || discount_cents || ' ' || status || ' ' || "
                 "COALESCE(next_charge_date,'<null>') FROM education_enrollments WHERE id='" + id + "'"),
            student_ + " " + group_ + " 2025-02-03 term 100000 20000 active <null>");
  ASSERT_TRUE(made->charge_id);
  EXPECT_EQ(text("SELECT amount_cents || ' ' || due_date || ' ' || description || ' ' || billing_period_key "
                 "FROM education_charges WHERE id='" + *made->charge_id + "'"),
            "80000 2025-01-31 Term course fee term:2025-01-31");
  EXPECT_EQ(entry_state(entry), "converted " + id + " 2");
  EXPECT_EQ(pipeline(student_), "enrolled");  // conversion moves even a lost student
  EXPECT_EQ(text("SELECT details || ' ' || entity_type || ' ' || entity_id FROM audit_log "
                 "WHERE action='education.waitlist.converted'"),
            "{\"enrollment_id\":\"" + id + "\",\"waitlist_id\":\"" + entry + "\"} education_waitlist " + entry);
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations WHERE operation_kind='waitlist.convert'"),
            "{\"enrollment_id\":\"" + id + "\",\"charge_id\":\"" + *made->charge_id + "\",\"version\":1}");
}

TEST_F(EducationWaitlistConversion, TrialsAndMonthlyTerms) {
  const std::string monthly = seed_waitlist(student_, group_, "waiting", "monthly", 20000, 0);
  const auto trial = db_education_convert_waitlist(database(), input(monthly, "2025-01-31", " trial "), actor());
  ASSERT_TRUE(trial) << trial.error().message;
  EXPECT_EQ(trial->charge_id, std::nullopt);
  EXPECT_EQ(column("education_enrollments", "next_charge_date", trial->enrollment_id), "2025-02-28");
  EXPECT_EQ(pipeline(student_), "trial_booked");

  const std::string short_group = seed_group("Short", 5, "2025-01-06", "2025-02-15");
  const std::string other = seed_student("Sami");
  const auto last = db_education_convert_waitlist(
      database(), input(seed_waitlist(other, short_group, "waiting", "monthly", 20000, 0)), actor());
  ASSERT_TRUE(last) << last.error().message;
  EXPECT_EQ(column("education_enrollments", "next_charge_date", last->enrollment_id), "<null>");
  ASSERT_TRUE(last->charge_id);
  EXPECT_EQ(column("education_charges", "billing_period_key", *last->charge_id), "month:2025-01");

  const auto free_package = db_education_convert_waitlist(
      database(), input(seed_waitlist(seed_student("Rym"), short_group, "waiting", "package", 5000, 5000)), actor());
  ASSERT_TRUE(free_package) << free_package.error().message;
  EXPECT_EQ(free_package->charge_id, std::nullopt);
}

TEST_F(EducationWaitlistConversion, RefusalsLeaveTheEntryOpen) {
  const std::string full = seed_group("Full", 1);
  seed_enrollment(seed_student("Seated"), full, "paused");
  const std::string closed = seed_group("Closed", 5, "2025-01-06", "2025-06-27", "monthly", 1, "completed");
  const std::string held = seed_group("Held", 5);
  seed_enrollment(student_, held, "active");
  struct Case {
    std::string entry;
    const char* message;
  };
  const Case cases[] = {
      {seed_waitlist(student_, full), "GROUP_CAPACITY_REACHED"},
      {seed_waitlist(student_, closed), "Group is not open for enrollment"},
      {seed_waitlist(student_, group_, "declined"), "Waitlist entry is not convertible"},
      {seed_waitlist(student_, group_, "cancelled"), "Waitlist entry is not convertible"},
      {seed_waitlist(student_, group_, "waiting", "term", 1, 0, "2025-01-05"),
       "Enrollment start date must be within the group date range"},
      {seed_waitlist(seed_student("Away", "archived"), group_), "Student is not available for enrollment"},
      {"edu-waitlist-missing", "Waitlist entry not found"},
  };
  for (const auto& c : cases) {
    const std::string before = c.entry == "edu-waitlist-missing" ? "" : entry_state(c.entry);
    EXPECT_EQ(failure_of(db_education_convert_waitlist(database(), input(c.entry), actor())), refusal(c.message))
        << c.message;
    if (!before.empty()) {
      EXPECT_EQ(entry_state(c.entry), before);
    }
  }
  EXPECT_EQ(failure_of(db_education_convert_waitlist(database(), input("x", "2025-01-32"), actor())),
            refusal("First due date must use YYYY-MM-DD"));
  EXPECT_EQ(failure_of(db_education_convert_waitlist(database(), input("x", "2025-01-31", "paused"), actor())),
            refusal("Enrollment must start as active or trial"));

  // A student already seated in the group is refused by the database's
  // one-live-enrolment rule, and the entry stays open.
  const std::string seated = seed_waitlist(student_, held);
  const auto twice = db_education_convert_waitlist(database(), input(seated), actor());
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("UNIQUE constraint failed"), std::string::npos) << twice.error().message;
  EXPECT_EQ(entry_state(seated), "waiting <null> 1");

  EXPECT_EQ(count("education_enrollments"), 2);
  EXPECT_EQ(count("education_charges"), 0);
  EXPECT_EQ(pipeline(student_), "lost");
  EXPECT_EQ(audit_rows("education.waitlist.converted"), 0);
}

TEST_F(EducationWaitlistConversion, TheLastSeatGoesOnceAndDatesAreInclusive) {
  seed_enrollment(seed_student("Seated"), group_, "trial");
  seed_waitlist(seed_student("Also waiting"), group_);  // open entries hold no seat
  const std::string first = seed_waitlist(student_, group_, "waiting", "term", 1, 0, "2025-12-31");
  const std::string second = seed_waitlist(seed_student("Sami"), group_, "waiting", "term", 1, 0, "2025-01-06");
  ASSERT_TRUE(db_education_convert_waitlist(database(), input(first), actor()));
  EXPECT_EQ(failure_of(db_education_convert_waitlist(database(), input(second), actor())),
            refusal("GROUP_CAPACITY_REACHED"));
  exec("UPDATE education_groups SET capacity=3");
  EXPECT_TRUE(db_education_convert_waitlist(database(), input(second), actor()));
}

TEST_F(EducationWaitlistConversion, AStaleVersionRollsBackEverythingWrittenBeforeIt) {
  const std::string entry = seed_waitlist(student_, group_, "waiting", "term", 100000, 0);
  EXPECT_EQ(failure_of(db_education_convert_waitlist(database(), input(entry, "2025-01-31", "active", 2), actor())),
            refusal("EDUCATION_WAITLIST_CONFLICT"));
  EXPECT_EQ(entry_state(entry), "waiting <null> 1");
  EXPECT_EQ(count("education_enrollments"), 0);
  EXPECT_EQ(count("education_charges"), 0);
  EXPECT_EQ(pipeline(student_), "lost");
  EXPECT_EQ(count("education_idempotency_operations"), 0);

  // So does a failure of the last write, the audit row.
  break_inserts_into("audit_log");
  EXPECT_EQ(failure_of(db_education_convert_waitlist(database(), input(entry), actor())), "forced failure");
  EXPECT_EQ(entry_state(entry), "waiting <null> 1");
  EXPECT_EQ(count("education_enrollments"), 0);
  EXPECT_EQ(count("education_charges"), 0);
  EXPECT_EQ(pipeline(student_), "lost");
  EXPECT_EQ(count("education_idempotency_operations"), 0);
}

TEST_F(EducationWaitlistConversion, ReplayAnswersTheFirstResult) {
  const std::string entry = seed_waitlist(student_, group_);
  const auto in = input(entry);
  const auto first = db_education_convert_waitlist(database(), in, actor());
  ASSERT_TRUE(first) << first.error().message;
  exec("UPDATE education_enrollments SET status='cancelled'");
  const auto again = db_education_convert_waitlist(database(), in, actor());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(count("education_enrollments"), 1);
  EXPECT_EQ(audit_rows("education.waitlist.converted"), 1);
  auto other = in;
  other.first_due_date = "2025-02-01";
  EXPECT_EQ(failure_of(db_education_convert_waitlist(database(), other, actor())),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
}

}  // namespace
}  // namespace pos::education
