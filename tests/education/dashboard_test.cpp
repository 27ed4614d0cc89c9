// The day's overview: session figures from the day's list, money and intake
// figures centre-wide, nearly full groups, and the teacher's narrower view.
#include "education/dashboard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

class Dashboard : public FeeOfficeTest {
 protected:
  Result<education::EducationDashboard> overview(const std::string& date,
                                                 std::optional<std::int64_t> teacher = std::nullopt) {
    return education::db_education_overview(database(), date, teacher);
  }
  std::string enrol_many(const std::string& group, int count, const std::string& status = "active") {
    std::string last;
    for (int i = 0; i < count; ++i) last = enrolled("S" + std::to_string(++students_), group, status);
    return last;
  }
  int students_ = 0;
};

TEST_F(Dashboard, FiguresOfTheDay) {
  const std::int64_t teacher = seed_teacher("Tariq");
  // Ten expected, eight marked of which five present and one late.
  const std::string algebra = seed_group("Algebra", 100);
  enrol_many(algebra, 10);
  const std::string held = seed_session(algebra, "2025-03-10", "09:00", "10:00", "held", teacher);
  int marked = 0;
  for (const std::string status : {"present", "present", "present", "present", "present", "late", "absent",
                                   "excused"}) {
    seed_mark(held, text("SELECT id FROM education_enrollments WHERE group_id='" + algebra + "' ORDER BY id LIMIT 1 "
                         "OFFSET " + std::to_string(marked++)),
              status);
  }
  // Cancelled: counted as a session of the day, but it takes no register.
  seed_session(algebra, "2025-03-10", "15:00", "16:00", "cancelled_center");
  // Twelve marks for two expected students: no negative unmarked figure.
  const std::string small = seed_group("Small", 100);
  enrol_many(small, 2);
  enrol_many(small, 10, "completed");
  const std::string busy = seed_session(small, "2025-03-10", "11:00", "12:00", "completed");
  exec("INSERT INTO education_attendance(id,session_id,enrollment_id,status,marked_by_name,marked_at,updated_at) "
       "SELECT 'a-'||id,'" + busy + "',id,'absent','x','t','t' FROM education_enrollments WHERE group_id='" + small + "'");
  seed_session(small, "2025-03-11");  // another day

  // Money: overdue before the day, open on it.
  const std::string debtor = seed_student("Debtor");
  seed_charge(debtor, "2025-03-09", 3000, 1000);
  seed_charge(debtor, "2025-02-01", 500);
  seed_charge(seed_student("On time"), "2025-03-10", 7000);
  seed_charge(seed_student("Settled"), "2025-01-01", 900, 900);

  // One monthly period due by the day.
  const std::string monthly = seed_group("Monthly", 100);
  const std::string billed = enrol_many(monthly, 1);
  exec("UPDATE education_enrollments SET next_charge_date='2025-03-01' WHERE id='" + billed + "'");

  // Near capacity: 9 of 10 and 4 of 5 (paused seats count); never an empty
  // capacity-1 group, a suspended group or one at 8 of 10.
  enrol_many(seed_group("Nine of ten", 10), 9, "paused");
  enrol_many(seed_group("Four of five", 5), 4);
  seed_group("Empty one", 1);
  enrol_many(seed_group("Resting", 2, "2025-01-06", "2025-06-27", "monthly", 20000, "suspended"), 2);
  enrol_many(seed_group("Eight of ten", 10), 8);

  // Sign-ups: six days before counts, seven does not (UTC days); everyone
  // seeded above signed up long ago.
  exec("UPDATE education_students SET created_at='2025-01-01T00:00:00+00:00'");
  const std::string recent = seed_student("Recent");
  exec("UPDATE education_students SET created_at='2025-03-04T00:00:00+00:00' WHERE id='" + recent + "'");
  const std::string late = seed_student("Late evening");
  exec("UPDATE education_students SET created_at='2025-03-10T23:59:59.5+00:00' WHERE id='" + late + "'");
  const std::string older = seed_student("Older");
  exec("UPDATE education_students SET created_at='2025-03-03T23:59:59+00:00' WHERE id='" + older + "'");

  const auto day = overview("2025-03-10");
  ASSERT_TRUE(day) << day.error().message;
  EXPECT_EQ(json::to_text(*day),
            "{\"as_of_date\":\"2025-03-10\",\"sessions_today\":3,\"unmarked_attendance\":2,\"present_today\":6,"
            "\"overdue_accounts\":1,\"overdue_balance_cents\":2500,\"open_balance_cents\":9500,"
            "\"new_students_7d\":2,\"charge_run_due\":1,\"near_capacity_groups\":2}");

  // The teacher sees the own session only and no money or intake figures.
  const auto own = overview("2025-03-10", teacher);
  ASSERT_TRUE(own) << own.error().message;
  EXPECT_EQ(json::to_text(*own),
            "{\"as_of_date\":\"2025-03-10\",\"sessions_today\":1,\"unmarked_attendance\":2,\"present_today\":6,"
            "\"overdue_accounts\":0,\"overdue_balance_cents\":0,\"open_balance_cents\":0,"
            "\"new_students_7d\":0,\"charge_run_due\":0,\"near_capacity_groups\":2}");

  const auto quiet = overview("2025-03-12");
  ASSERT_TRUE(quiet) << quiet.error().message;
  EXPECT_EQ(quiet->sessions_today, 0);
  EXPECT_EQ(quiet->unmarked_attendance, 0);
  EXPECT_EQ(quiet->open_balance_cents, 9500);

  EXPECT_EQ(failure_of(overview("10/03/2025")), refusal("Overview date must use YYYY-MM-DD"));
}

}  // namespace
}  // namespace pos::test
