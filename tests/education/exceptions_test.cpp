// The day's exceptions: each kind with its texts, the order by severity,
// kind and label, the teacher and billing switches, and the cut to 60.
#include "education/exceptions_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

class Exceptions : public FeeOfficeTest {
 protected:
  Result<education::EducationExceptionList> list(const std::string& date, std::optional<std::int64_t> teacher,
                                                 bool billing) {
    return education::db_education_list_exceptions(database(), date, teacher, billing);
  }
  // "severity kind label | secondary | metric", one line per item.
  static std::vector<std::string> lines(const education::EducationExceptionList& l) {
    std::vector<std::string> out;
    for (const auto& i : l.items) {
      out.push_back(i.severity + " " + i.kind + " " + i.label + " | " + i.secondary_label + " | " +
                    std::to_string(i.metric));
    }
    return out;
  }
  // A group with `count` live enrolments of new students.
  std::string group_with(const std::string& name, std::int64_t capacity, int count,
                         const std::string& status = "active") {
    const std::string group = seed_group(name, capacity);
    for (int i = 0; i < count; ++i) {
      enrolled(name + " student " + std::to_string(i), group, i == 0 ? status : "active");
    }
    return group;
  }
  void mark_all(const std::string& session, const std::string& group, int count) {
    std::vector<std::string> enrolments;
    {
      auto g = guard();
      enrolments = db::query_rows(*g, "SELECT id FROM education_enrollments WHERE group_id=?1 ORDER BY id LIMIT ?2",
                                  {group, count}, db::read_text)
                       .value_or(std::vector<std::string>{});
    }
    ASSERT_EQ(enrolments.size(), static_cast<std::size_t>(count));
    for (const auto& e : enrolments) seed_mark(session, e, "present");
  }
};

TEST_F(Exceptions, EachKindInSeverityKindLabelOrder) {
  const std::int64_t teacher = seed_teacher("Tariq");
  const std::string algebra = group_with("Algebra", 100, 10);
  const std::string algebra_session = seed_session(algebra, "2025-03-10", "09:00", "10:00", "held", teacher, "", "B2");
  mark_all(algebra_session, algebra, 8);
  const std::string biology = group_with("Biology", 100, 3);
  seed_session(biology, "2025-03-10", "11:00", "12:00");
  const std::string chemistry = group_with("Chemistry", 100, 2);
  mark_all(seed_session(chemistry, "2025-03-10", "08:00", "09:00", "completed"), chemistry, 2);
  const std::string drama = group_with("Drama", 100, 2);
  seed_session(drama, "2025-03-10", "14:00", "15:00", "cancelled_teacher");
  seed_session(drama, "2025-03-11", "14:00", "15:00");  // another day
  group_with("Near", 10, 9, "paused");  // paused enrolments hold seats
  group_with("Full", 10, 11, "trial");
  group_with("Eight", 10, 8);
  group_with("Empty one", 1, 0);  // 90 % of 1 is 0, but nobody is enrolled
  group_with("Resting", 1, 1, "active");
  exec("UPDATE education_groups SET status='suspended' WHERE name='Resting'");
  const std::string waiting = seed_group("Waiting", 100);
  for (const std::string status : {"waiting", "waiting", "offered", "converted", "declined", "cancelled"}) {
    seed_waitlist(seed_student("W " + status), waiting, status);
  }
  exec("UPDATE education_groups SET teacher_name='Staff'");
  seed_group("Nobody", 100);
  exec("UPDATE education_groups SET teacher_name='   ', room='' WHERE name='Nobody'");
  seed_group("Named only", 100);  // a name without an account is a teacher
  exec("UPDATE education_groups SET teacher_name='Mr X' WHERE name='Named only'");
  seed_group("Account only", 100, "2025-01-06", "2025-06-27", "monthly", 20000, "active", teacher);
  for (int i = 0; i < 10; ++i) seed_charge(seed_student("Debtor " + std::to_string(i)), "2025-03-09", 1000, 100);
  seed_charge(seed_student("Due today"), "2025-03-10", 5000);

  const auto all = list("2025-03-10", std::nullopt, true);
  ASSERT_TRUE(all) << all.error().message;
  EXPECT_EQ(all->as_of_date, "2025-03-10");
  EXPECT_EQ(lines(*all), (std::vector<std::string>{
                             "critical missing_attendance Biology | 11:00\u201312:00 \u00b7 \u2014 | 3",
                             "critical near_capacity Full | 11/10 | 11",
                             "critical overdue_pressure billing | 10 | 9000",
                             "warning missing_attendance Algebra | 09:00\u201310:00 \u00b7 B2 | 2",
                             "warning near_capacity Near | 9/10 | 9",
                             "warning unassigned_teacher Nobody | \u2014 | 1",
                             "info cancelled_session Drama | 14:00 \u00b7 cancelled_teacher | 1",
                             "info waitlist_backlog Waiting | 3 | 3",
                         }));
  const auto& billing = all->items[2];
  EXPECT_EQ(billing.entity_type + " " + billing.entity_id + " [" + billing.group_id + "] [" + billing.session_id + "]",
            "center billing [] []");
  const auto& missing = all->items[0];
  EXPECT_EQ(missing.entity_type, "session");
  EXPECT_EQ(missing.entity_id, missing.session_id);
  EXPECT_EQ(missing.group_id, biology);
  const auto& near = all->items[4];
  EXPECT_EQ(near.entity_type + " " + near.session_id, "group ");

  const auto without_billing = list("2025-03-10", std::nullopt, false);
  ASSERT_TRUE(without_billing);
  EXPECT_EQ(without_billing->items.size(), 7u);

  // A teacher sees only the exceptions of his own sessions.
  const auto own = list("2025-03-10", teacher, true);
  ASSERT_TRUE(own);
  EXPECT_EQ(lines(*own),
            (std::vector<std::string>{"warning missing_attendance Algebra | 09:00\u201310:00 \u00b7 B2 | 2"}));
  const auto quiet_day = list("2025-03-12", teacher, true);
  ASSERT_TRUE(quiet_day);
  EXPECT_EQ(json::to_text(*quiet_day), "{\"as_of_date\":\"2025-03-12\",\"items\":[]}");

  EXPECT_EQ(failure_of(list("2025-3-10", std::nullopt, true)), refusal("Exception date must use YYYY-MM-DD"));
}

TEST_F(Exceptions, TheMostSevereSurviveTheCutToSixty) {
  // 68 groups with a wait list (info), one missing register (warning), ten
  // debtors (critical): 70 items, the ten last in order are dropped.
  const std::string student = seed_student("Waiter");
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<67) "
      "INSERT INTO education_groups(id,name,subject,education_level,teacher_name,capacity,start_date,end_date,"
      "billing_mode,fee_amount_cents,status,created_by_name,created_at,updated_at) "
      "SELECT printf('g-%02d',i),printf('G%02d',i),'M','T','Staff',100,'2025-01-06','2025-06-27','monthly',0,"
      "'active','x','t','t' FROM n");
  exec(
      "INSERT INTO education_waitlist_entries(id,group_id,student_id,status,preferred_start_date,billing_mode,"
      "agreed_fee_cents,created_by_name,created_at,updated_at) "
      "SELECT 'w-'||id,id,'" + student + "','waiting','2025-03-01','monthly',0,'x','t','t' FROM education_groups");
  const std::string register_group = group_with("Register", 100, 1);
  exec("UPDATE education_groups SET teacher_name='Staff'");
  seed_session(register_group, "2025-03-10");
  for (int i = 0; i < 10; ++i) seed_charge(seed_student("Debtor " + std::to_string(i)), "2025-01-01", 10);

  const auto cut = list("2025-03-10", std::nullopt, true);
  ASSERT_TRUE(cut) << cut.error().message;
  ASSERT_EQ(cut->items.size(), 60u);
  EXPECT_EQ(cut->items[0].kind, "overdue_pressure");
  EXPECT_EQ(cut->items[1].kind, "missing_attendance");
  EXPECT_EQ(cut->items[2].label, "G00");
  EXPECT_EQ(cut->items[59].label, "G57");  // G58-G67 dropped
}

}  // namespace
}  // namespace pos::test
