// The student detail: one read of the student with guardians, enrolments,
// recent marks, charges and payments, each list in its order and bound.
#include "education/student_detail.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

class StudentDetail : public FeeOfficeTest {};

TEST_F(StudentDetail, GathersEachListInItsOrderAndBound) {
  const std::string group = seed_group("Algebra");
  const std::string student = seed_student("Sami");
  const std::string enrolment = seed_enrollment(student, group);
  const std::string zed = seed_guardian(student, "Zed");
  const std::string bob = seed_guardian(student, "bob", "0601", false);
  const std::string anna = seed_guardian(student, "Anna", "0602", false);
  exec("UPDATE education_guardians SET status='archived' WHERE id='" + bob + "'");

  // 40 marked sessions (two on the last day) and an unmarked later one that
  // never shows.
  using namespace std::chrono;
  const sys_days first_day = sys_days{year{2024} / December / 1};
  exec("BEGIN");
  for (int i = 0; i < 38; ++i) {
    seed_mark(seed_session(group, education::format_iso_date(first_day + days{i})), enrolment,
              i % 2 ? "present" : "absent");
  }
  const std::string morning = seed_session(group, "2025-02-01", "09:00", "10:00");
  const std::string afternoon = seed_session(group, "2025-02-01", "14:00", "15:00");
  seed_mark(morning, enrolment, "late");
  seed_mark(afternoon, enrolment, "excused");
  seed_mark(seed_session(group, "2025-02-02"), enrolment, "unmarked");
  // 250 charges, the later inserted the earlier due.
  const sys_days last_due = sys_days{year{2025} / December / 31};
  for (int i = 1; i <= 250; ++i) seed_charge(student, education::format_iso_date(last_due - days{i}), 100);
  exec("COMMIT");
  for (int i = 0; i < 25; ++i) {
    seed_payment(student, 100, 100, "2025-02-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "T10:00:00+00:00",
                 i == 24 ? "reversed" : "posted");
  }

  const auto detail = education::db_education_get_student_detail(database(), student);
  ASSERT_TRUE(detail && *detail) << (detail ? "none" : detail.error().message);
  const auto& d = **detail;
  EXPECT_EQ(d.student.id, student);
  std::vector<std::string> guardians;
  for (const auto& g : d.guardians) guardians.push_back(g.full_name);
  EXPECT_EQ(guardians, (std::vector<std::string>{"Zed", "Anna", "bob"}));  // archived ones too
  EXPECT_TRUE(d.guardians[0].is_primary);
  EXPECT_EQ(d.guardians[1].id, anna);
  EXPECT_EQ(d.guardians[0].id, zed);
  ASSERT_EQ(d.enrollments.size(), 1u);
  EXPECT_EQ(d.enrollments[0].group_name, "Algebra");

  ASSERT_EQ(d.recent_attendance.size(), 30u);
  EXPECT_EQ(d.recent_attendance[0].session_id, afternoon);  // same day: later start first
  EXPECT_EQ(d.recent_attendance[0].status, "excused");
  EXPECT_EQ(d.recent_attendance[1].session_id, morning);
  EXPECT_EQ(d.recent_attendance[2].session_date, "2025-01-07");
  EXPECT_EQ(d.recent_attendance[29].session_date, "2024-12-11");
  for (const auto& mark : d.recent_attendance) EXPECT_NE(mark.status, "unmarked");

  ASSERT_EQ(d.recent_charges.size(), 200u);  // the 200 earliest due, earliest first
  EXPECT_EQ(d.recent_charges.front().due_date, education::format_iso_date(last_due - days{250}));
  EXPECT_EQ(d.recent_charges.back().due_date, education::format_iso_date(last_due - days{51}));

  ASSERT_EQ(d.recent_payments.size(), 20u);
  EXPECT_EQ(d.recent_payments[0].status, "reversed");  // newest first, reversed still listed
  EXPECT_EQ(d.recent_payments[0].created_at, "2025-02-25T10:00:00+00:00");
  EXPECT_EQ(d.recent_payments[19].created_at, "2025-02-06T10:00:00+00:00");
}

TEST_F(StudentDetail, UnknownIsNoneAndANewStudentHasEmptyLists) {
  const auto unknown = education::db_education_get_student_detail(database(), "edu-student-none");
  ASSERT_TRUE(unknown) << unknown.error().message;
  EXPECT_FALSE(*unknown);

  const std::string student = seed_student("New");
  const auto detail = education::db_education_get_student_detail(database(), student);
  ASSERT_TRUE(detail && *detail);
  const std::string written = json::to_text(**detail);
  EXPECT_NE(written.find("\"guardians\":[],\"enrollments\":[],\"recent_attendance\":[],\"recent_charges\":[],"
                         "\"recent_payments\":[]}"),
            std::string::npos)
      << written;
}

}  // namespace
}  // namespace pos::test
