// The day view of sessions and the schedule-change notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "education/group_test_support.hpp"
#include "education/notice_data.hpp"
#include "education/session_query.hpp"

namespace pos::test {
namespace {

class SessionList : public GroupsTest {
 protected:
  std::vector<std::string> day(const std::string& date, std::optional<std::int64_t> teacher = std::nullopt) {
    auto list = education::db_education_list_sessions(database(), date, teacher);
    EXPECT_TRUE(list) << list.error().message;
    std::vector<std::string> names;
    for (const auto& s : list.value_or(std::vector<education::EducationSessionSummary>{}))
      names.push_back(s.group_name + " " + s.start_time);
    return names;
  }
};

TEST_F(SessionList, DayViewOrderCountsAndTeacherFilter) {
  const std::int64_t karim = seed_teacher("Karim");
  const std::string biology = seed_group("biology");
  const std::string zoology = seed_group("Zoology");
  const std::string chemistry = seed_group("Chemistry", 10, "2025-01-06", "2025-06-27", "monthly", 0, "archived");
  seed_session(chemistry, "2025-03-03", "08:00", "09:00", std::nullopt, "cancelled_center");
  const std::string b = seed_session(biology, "2025-03-03", "10:00", "11:00", karim);
  seed_session(zoology, "2025-03-03", "10:00", "11:00");
  seed_session(zoology, "2025-03-04", "10:00", "11:00", karim);

  EXPECT_EQ(day("2025-03-03"), (std::vector<std::string>{"Chemistry 08:00", "biology 10:00", "Zoology 10:00"}));
  EXPECT_EQ(day("2025-03-03", karim), (std::vector<std::string>{"biology 10:00"}));
  EXPECT_TRUE(day("2025-03-05").empty());
  EXPECT_EQ(failure_of(education::db_education_list_sessions(database(), "2025-3-3", std::nullopt)),
            refusal("Session date must use YYYY-MM-DD"));

  // Counts: trial and active enrolments running that day; marks other than
  // unmarked; present and late.
  const std::string e1 = seed_enrollment(seed_student("Ana"), biology, "active");
  const std::string e2 = seed_enrollment(seed_student("Ben"), biology, "trial");
  const std::string e3 = seed_enrollment(seed_student("Cleo"), biology, "active");
  seed_enrollment(seed_student("Dan"), biology, "paused");
  seed_enrollment(seed_student("Eve"), biology, "active", "2025-03-04");
  exec(
      "INSERT INTO education_attendance(id,session_id,enrollment_id,status,marked_by_name,marked_at,updated_at) "
      "VALUES ('a1','" +
      b + "','" + e1 + "','late','x','t','t'),('a2','" + b + "','" + e2 + "','absent','x','t','t'),('a3','" + b +
      "','" + e3 + "','unmarked','x','t','t')");
  auto list = education::db_education_list_sessions(database(), "2025-03-03", karim);
  ASSERT_TRUE(list && list->size() == 1u);
  const auto& s = list->front();
  EXPECT_EQ(s.id, b);
  EXPECT_EQ(s.subject, "Mathematics");
  EXPECT_EQ(s.teacher_user_id, karim);
  EXPECT_EQ(s.expected_count, 3);
  EXPECT_EQ(s.marked_count, 2);
  EXPECT_EQ(s.present_count, 1);
  EXPECT_EQ(s.version, 1);
}

TEST_F(SessionList, ScheduleChangeNoticeText) {
  const std::string group = seed_group("Algebra 1");
  const std::string bare = seed_session(group, "2025-03-03", "10:00", "11:00");
  const std::string full = seed_session(group, "2025-03-10", "14:30", "15:30");
  exec(
      "UPDATE education_sessions SET room='Salle B', teacher_name='Karim B.', status='cancelled_teacher', "
      "cancellation_reason='Malade' WHERE id='" +
      full + "'");

  auto notice = education::get_session_notice_data(database(), bare, "scheduled");
  ASSERT_TRUE(notice) << notice.error().message;
  EXPECT_EQ(notice->message_plain,
            "Changement de séance pour Algebra 1 le 2025-03-03 à 10:00 (salle , ) : statut scheduled.");
  EXPECT_EQ(notice->kind, "schedule_change");
  EXPECT_EQ(notice->student_id, "");
  EXPECT_FALSE(notice->enrollment_id);
  EXPECT_EQ(notice->session_id, bare);

  notice = education::get_session_notice_data(database(), full, "cancelled_teacher");
  ASSERT_TRUE(notice) << notice.error().message;
  EXPECT_EQ(notice->message_plain,
            "Changement de séance pour Algebra 1 le 2025-03-10 à 14:30 (salle Salle B, Karim B.) : statut "
            "cancelled_teacher. Motif : Malade.");
  EXPECT_EQ(notice->room, "Salle B");
  EXPECT_EQ(notice->teacher_name, "Karim B.");
  EXPECT_EQ(notice->status, "cancelled_teacher");

  EXPECT_EQ(failure_of(education::get_session_notice_data(database(), "missing", "held")),
            refusal("Session not found"));
}

}  // namespace
}  // namespace pos::test
