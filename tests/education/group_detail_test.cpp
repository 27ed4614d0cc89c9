// One group with its enrolments, wait list and next sessions.
#include "education/group_detail.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "education/group_test_support.hpp"

namespace pos::test {
namespace {

class GroupDetail : public GroupsTest {};

TEST_F(GroupDetail, GathersTheGroupAndItsNextSessionsByLocalDate) {
  const auto group = create_group(group_input("Algebra 1"));
  const std::string ana = seed_student("Ana");
  const std::string ben = seed_student("Ben");
  const std::string active = seed_enrollment(ana, group.id, "active");
  exec("UPDATE education_enrollments SET updated_at='2025-01-01T00:00:00+00:00'");
  const std::string cancelled = seed_enrollment(ben, group.id, "cancelled");
  exec(
      "INSERT INTO education_waitlist_entries(id,group_id,student_id,status,preferred_start_date,billing_mode,"
      "agreed_fee_cents,created_by_name,created_at,updated_at) VALUES "
      "('w-2','" +
      group.id + "','" + ben +
      "','declined','2025-04-01','monthly',0,'x','2025-02-02','t'),"
      "('w-1','" +
      group.id + "','" + ana + "','waiting','2025-04-01','monthly',0,'x','2025-02-01','t')");
  const std::string other = seed_group("Physics");
  seed_session(other, "2025-03-12");
  seed_session(group.id, "2025-03-09");
  const std::string late = seed_session(group.id, "2025-03-10", "16:00", "17:00");
  const std::string early = seed_session(group.id, "2025-03-10", "08:00", "09:00", std::nullopt, "cancelled_center");
  const std::string next = seed_session(group.id, "2025-03-17");

  // 23:30 UTC on the 9th is already the 10th on a clock one hour ahead.
  set_local_zone("XYZ-1");
  auto detail = education::db_education_get_group_detail(database(), group.id, utc(2025, 3, 9, 23, 30));
  ASSERT_TRUE(detail && *detail) << (detail ? "none" : detail.error().message);
  const auto& d = **detail;
  EXPECT_EQ(d.group.id, group.id);
  EXPECT_EQ(d.group.enrolled_count, 1);
  EXPECT_EQ(d.group.waitlist_count, 1);
  ASSERT_EQ(d.enrollments.size(), 2u);
  EXPECT_EQ(d.enrollments[0].id, cancelled);  // most recently changed first
  EXPECT_EQ(d.enrollments[1].id, active);
  ASSERT_EQ(d.waitlist.size(), 2u);
  EXPECT_EQ(d.waitlist[0].id, "w-1");  // oldest first, any status
  EXPECT_EQ(d.waitlist[1].id, "w-2");
  std::vector<std::string> sessions;
  for (const auto& s : d.upcoming_sessions) sessions.push_back(s.id);
  EXPECT_EQ(sessions, (std::vector<std::string>{early, late, next}));
  EXPECT_EQ(d.upcoming_sessions[1].expected_count, 1);

  set_local_zone("UTC");
  detail = education::db_education_get_group_detail(database(), group.id, utc(2025, 3, 9, 23, 30));
  ASSERT_TRUE(detail && *detail);
  EXPECT_EQ((*detail)->upcoming_sessions.size(), 4u);
}

TEST_F(GroupDetail, EmptyGroupAndUnknownId) {
  const auto group = create_group(group_input("Algebra 1"));
  seed_session(group.id, "2025-03-03");  // yesterday
  auto detail = education::db_education_get_group_detail(database(), group.id, utc(2025, 3, 4, 9));
  ASSERT_TRUE(detail && *detail);
  EXPECT_EQ((*detail)->group.enrolled_count, 0);
  EXPECT_EQ((*detail)->group.waitlist_count, 0);
  // Empty lists are written as such, after the group, in this order.
  EXPECT_EQ(json::to_text(**detail), "{\"group\":" + json::to_text((*detail)->group) +
                                         ",\"enrollments\":[],\"waitlist\":[],\"upcoming_sessions\":[]}");

  auto missing = education::db_education_get_group_detail(database(), "edu-group-missing", utc(2025, 3, 4, 9));
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
}

}  // namespace
}  // namespace pos::test
