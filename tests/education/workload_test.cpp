// Teacher workload and the attendance report: the range rules, one line per
// teacher key, minutes, marks and rooms, and the attendance rate.
#include "education/report_attendance.hpp"
#include "education/workload_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

using education::minutes_of_day;

TEST(WorkloadTime, MinutesOfDay) {
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"09:30", 570}, {"9", 540},  {"10:30:59", 630}, {"x:30", 30}, {"abc", 0},
      {" 08:15 ", 495}, {"", 0}, {"+1:-5", 55},      {"10:", 600}, {"1 0:30", 30},
  };
  for (const auto& [text, minutes] : cases) EXPECT_EQ(minutes_of_day(text), minutes) << '"' << text << '"';
}

class Workload : public FeeOfficeTest {
 protected:
  Result<education::TeacherReport> workload(const std::string& from, const std::string& to,
                                            std::optional<std::int64_t> teacher = std::nullopt) {
    return education::db_education_teacher_workload(database(), from, to, teacher);
  }
  Result<education::EducationAttendanceReport> attendance(const std::string& from, const std::string& to) {
    return education::db_education_attendance_report(database(), from, to);
  }
  static std::string line(const education::EducationTeacherWorkloadRow& r) {
    return r.teacher_key + " [" + r.teacher_name + "] groups " + std::to_string(r.active_groups) + " sessions " +
           std::to_string(r.sessions_count) + " minutes " + std::to_string(r.session_minutes) + " expected " +
           std::to_string(r.expected_marks) + " unmarked " + std::to_string(r.unmarked_count) + " present " +
           std::to_string(r.present_count) + " absent " + std::to_string(r.absent_count) + " rooms " +
           std::to_string(r.rooms_used);
  }
  static std::vector<std::string> lines(const education::TeacherReport& report) {
    std::vector<std::string> out;
    for (const auto& r : report.teachers) out.push_back(line(r));
    return out;
  }
};

TEST_F(Workload, RangeRules) {
  struct Case {
    std::string from;
    std::string to;
    std::string workload_failure;  // empty: accepted
    std::string attendance_failure;
  };
  const std::vector<Case> cases = {
      {"2024-01-01", "2025-01-01", "", ""},  // 366 days, a leap year
      {"2024-01-01", "2025-01-02", "Teacher workload range cannot exceed 366 days",
       "Attendance report range cannot exceed 366 days"},
      {"2025-03-01", "2025-03-01", "", ""},
      {"2025-03-02", "2025-03-01", "Report end date cannot precede start date",
       "Report end date cannot precede start date"},
      {"2025-03-02", "2024-01-01", "Report end date cannot precede start date",
       "Report end date cannot precede start date"},  // before the length test
      {"2025-02-30", "x", "Report start date must use YYYY-MM-DD", "Report start date must use YYYY-MM-DD"},
      {"2025-03-01", "2025-3-31", "Report end date must use YYYY-MM-DD", "Report end date must use YYYY-MM-DD"},
  };
  for (const auto& c : cases) {
    const auto w = workload(c.from, c.to);
    const auto a = attendance(c.from, c.to);
    EXPECT_EQ(failure_of(w), c.workload_failure.empty() ? "<ok>" : refusal(c.workload_failure)) << c.from << c.to;
    EXPECT_EQ(failure_of(a), c.attendance_failure.empty() ? "<ok>" : refusal(c.attendance_failure)) << c.from << c.to;
  }
}

TEST_F(Workload, OneLinePerTeacherKey) {
  const std::int64_t smith = seed_teacher("Smith");
  const std::int64_t groups_only = seed_teacher("Gina");
  const std::int64_t nameless = seed_teacher("Nameless");
  const std::string algebra = seed_group("Algebra", 100);
  const std::string e1 = enrolled("A1", algebra);
  const std::string e2 = enrolled("A2", algebra);
  enrolled("A3", algebra, "paused");                              // not expected
  seed_enrollment(seed_student("A4"), algebra, "active", "monthly", 1, 0, "2025-03-04");  // ended before the 5th

  // One account under two spellings: one line, the name of its first session.
  const std::string first = seed_session(algebra, "2025-03-05", "09:00", "10:30", "held", smith, "  smith ", "A1");
  seed_mark(first, e1, "present");
  seed_mark(first, e2, "late");
  const std::string second = seed_session(algebra, "2025-03-06", "09:00", "10:00", "scheduled", smith, "Mr Smith", "A1 ");
  seed_mark(second, e1, "absent");
  seed_session(algebra, "2025-03-07", "09:00", "10:00", "completed", smith, "Mr Smith", "a1");
  seed_session(algebra, "2025-03-08", "09:00", "10:00", "cancelled_teacher", smith, "Mr Smith", "Z9");
  seed_session(algebra, "2025-03-09", "09:00", "10:00", "cancelled_center", smith, "Mr Smith", "Z9");
  seed_session(algebra, "2025-04-01", "09:00", "10:00", "held", smith, "Mr Smith", "Z9");  // out of range
  // Two names without account differing only in (non-ASCII) letter case.
  seed_session(algebra, "2025-03-05", "11:00", "10:00", "held", std::nullopt, "élodie");  // end before start
  seed_session(algebra, "2025-03-06", "11:00", "12:00", "held", std::nullopt, "Élodie", "B1");
  // Nobody at all, and an account with a blank name.
  seed_session(algebra, "2025-03-31", "14:00", "15:00", "held", std::nullopt, "   ");
  seed_session(algebra, "2025-03-01", "16:00", "16:45", "held", nameless, " ");
  // Groups: counted per key whatever the range.
  seed_group("G1", 10, "2024-01-01", "2024-06-30", "monthly", 0, "draft", groups_only);
  seed_group("G2", 10, "2024-01-01", "2024-06-30", "monthly", 0, "active", groups_only);
  seed_group("G3", 10, "2024-01-01", "2024-06-30", "monthly", 0, "suspended", groups_only);
  seed_group("G4", 10, "2024-01-01", "2024-06-30", "monthly", 0, "active", smith);
  exec("UPDATE education_groups SET teacher_name='Smith' WHERE name='G4'");

  const auto report = workload("2025-03-01", "2025-03-31");
  ASSERT_TRUE(report) << report.error().message;
  const std::string smith_key = "user:" + std::to_string(smith);
  EXPECT_EQ(lines(*report),
            (std::vector<std::string>{
                smith_key + " [smith] groups 1 sessions 3 minutes 210 expected 6 unmarked 3 present 1 absent 1 rooms 2",
                // The first session in name order (bytes beyond ASCII) names the line.
                "name:\u00e9lodie [\u00c9lodie] groups 0 sessions 2 minutes 60 expected 4 unmarked 4 present 0 "
                "absent 0 rooms 1",
                // Equal sessions: by lower-cased name, "" before "teacher".
                "unassigned [] groups 1 sessions 1 minutes 60 expected 2 unmarked 2 present 0 absent 0 rooms 0",
                "user:" + std::to_string(nameless) +
                    " [Teacher] groups 0 sessions 1 minutes 45 expected 3 unmarked 3 present 0 absent 0 rooms 0",
                "user:" + std::to_string(groups_only) +
                    " [Teacher] groups 2 sessions 0 minutes 0 expected 0 unmarked 0 present 0 absent 0 rooms 0",
            }));
  EXPECT_EQ(report->teachers[0].teacher_user_id, smith);
  EXPECT_FALSE(report->teachers[1].teacher_user_id);

  const auto own = workload("2025-03-01", "2025-03-31", groups_only);
  ASSERT_TRUE(own) << own.error().message;
  ASSERT_EQ(own->teachers.size(), 1u);
  EXPECT_EQ(own->teachers[0].active_groups, 2);
  EXPECT_EQ(own->date_from, "2025-03-01");
}

TEST_F(Workload, AttendanceRateOverCountingSessions) {
  const std::string group = seed_group("Algebra", 100);
  std::vector<std::string> enrolments;
  for (int i = 0; i < 4; ++i) enrolments.push_back(enrolled("S" + std::to_string(i), group));
  const std::string one = seed_session(group, "2025-03-03", "09:00", "10:00", "held");
  const std::string two = seed_session(group, "2025-03-04", "09:00", "10:00", "completed");
  seed_mark(one, enrolments[0], "present");
  seed_mark(one, enrolments[1], "present");
  seed_mark(one, enrolments[2], "late");
  seed_mark(one, enrolments[3], "unmarked");
  seed_mark(two, enrolments[0], "present");
  seed_mark(two, enrolments[1], "excused");
  const std::string cancelled = seed_session(group, "2025-03-05", "09:00", "10:00", "cancelled_center");
  seed_mark(cancelled, enrolments[0], "absent");  // a cancelled session counts nowhere

  auto report = attendance("2025-03-01", "2025-03-31");
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(json::to_text(*report),
            "{\"date_from\":\"2025-03-01\",\"date_to\":\"2025-03-31\",\"sessions_count\":2,\"expected_marks\":8,"
            "\"marked_count\":5,\"present_count\":3,\"absent_count\":0,\"late_count\":1,\"unmarked_count\":3,"
            "\"attendance_rate_bps\":5000}");

  // 1 present of 3 expected: the remainder is dropped.
  exec("UPDATE education_enrollments SET status='completed' WHERE id='" + enrolments[3] + "'");
  report = attendance("2025-03-04", "2025-03-04");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->expected_marks, 3);
  EXPECT_EQ(report->present_count, 1);
  EXPECT_EQ(report->attendance_rate_bps, 3333);

  // Marks with nobody expected: more marked than expected, rate 0.
  exec("UPDATE education_enrollments SET status='cancelled'");
  report = attendance("2025-03-01", "2025-03-31");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->expected_marks, 0);
  EXPECT_EQ(report->marked_count, 5);
  EXPECT_EQ(report->unmarked_count, 0);
  EXPECT_EQ(report->attendance_rate_bps, 0);
}

}  // namespace
}  // namespace pos::test
