// A new group's slots against the teachers and rooms that live groups hold.
#include "education/schedule_conflict.hpp"

#include <gtest/gtest.h>

#include <string>

#include "education/group_query.hpp"
#include "education/group_test_support.hpp"

namespace pos::test {
namespace {

class ScheduleConflict : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    karim_ = seed_teacher("Karim");
    lina_ = seed_teacher("Lina");
    algebra_ = create_group(group_input("Algebra 1", "Salle B", karim_)).id;
    create_group(group_input("Chimie", "Labo É"));
  }

  struct Claim {
    std::int64_t weekday = 1;
    std::string start = "10:30";
    std::string end = "11:30";
    std::string room = "Salle B";
    std::optional<std::int64_t> teacher{};
    std::string start_date = "2025-01-06";
    std::string end_date = "2025-06-27";
  };

  std::string check(const Claim& c) {
    const education::EducationScheduleSlotInput slots[] = {{c.weekday, c.start, c.end}};
    auto g = guard();
    auto r = education::check_schedule_conflicts(
        *g, education::ScheduleClaim{c.teacher, c.room, c.start_date, c.end_date, slots, std::string()});
    return r ? "ok" : r.error().message;
  }

  std::int64_t karim_ = 0;
  std::int64_t lina_ = 0;
  std::string algebra_;
};

const std::string kRoomClash = refusal("SCHEDULE_CONFLICT:room:Algebra 1");
const std::string kTeacherClash = refusal("SCHEDULE_CONFLICT:teacher:Algebra 1");

TEST_F(ScheduleConflict, TeacherAndRoomClashes) {
  struct Case {
    const char* what;
    Claim claim;
    std::string expected;
  };
  const Case cases[] = {
      {"overlapping in the same room", {}, kRoomClash},
      {"room in other letter case", {.room = "salle b"}, kRoomClash},
      {"starts when the other ends", {.start = "11:00", .end = "12:00"}, "ok"},
      {"ends when the other starts", {.start = "09:00", .end = "10:00"}, "ok"},
      {"inside the other", {.start = "10:15", .end = "10:45"}, kRoomClash},
      {"another weekday", {.weekday = 2}, "ok"},
      {"no room claimed", {.room = ""}, "ok"},
      {"another room", {.room = "Salle C"}, "ok"},
      {"same teacher, another room", {.room = "Salle C", .teacher = karim_}, kTeacherClash},
      {"same teacher and room", {.teacher = karim_}, kTeacherClash},
      {"same teacher, no room", {.room = "", .teacher = karim_}, kTeacherClash},
      {"another teacher, another room", {.room = "Salle C", .teacher = lina_}, "ok"},
      {"dates end the day before", {.start_date = "2024-09-02", .end_date = "2025-01-05"}, "ok"},
      {"dates end on its first day", {.start_date = "2024-09-02", .end_date = "2025-01-06"}, kRoomClash},
      {"dates start on its last day", {.start_date = "2025-06-27", .end_date = "2025-09-30"}, kRoomClash},
      {"dates start the day after", {.start_date = "2025-06-28", .end_date = "2025-09-30"}, "ok"},
      // Room case is folded for ASCII letters only.
      {"non-ASCII room, same letters", {.room = "Labo É"}, refusal("SCHEDULE_CONFLICT:room:Chimie")},
      {"non-ASCII room, ASCII case differs", {.room = "LABO É"}, refusal("SCHEDULE_CONFLICT:room:Chimie")},
      {"non-ASCII letter case differs", {.room = "Labo é"}, "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.claim), c.expected) << c.what;
}

TEST_F(ScheduleConflict, OnlyDraftActiveAndSuspendedGroupsHoldTheirSlots) {
  struct Case {
    const char* status;
    bool holds;
  };
  for (const Case c : {Case{"draft", true}, Case{"suspended", true}, Case{"completed", false}, Case{"archived", false},
                       Case{"active", true}}) {
    exec("UPDATE education_groups SET status='" + std::string(c.status) + "' WHERE id='" + algebra_ + "'");
    EXPECT_EQ(check({}), c.holds ? kRoomClash : "ok") << c.status;
  }
}

TEST_F(ScheduleConflict, CreationIsRefusedWholeAndAnUpdateDoesNotMeetItself) {
  const std::int64_t groups = scalar_int("SELECT COUNT(*) FROM education_groups");
  auto in = group_input("Algebra 2", "SALLE B");
  in.schedule = {{3, "08:00", "09:00"}, {1, "10:59", "11:30"}};
  auto refused = education::db_education_create_group(database(), in, actor());
  EXPECT_EQ(failure_of(refused), kRoomClash);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_groups"), groups);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_group_schedule_slots WHERE weekday=3"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_idempotency_operations WHERE idempotency_key='" +
                       in.idempotency_key + "'"),
            0);

  // The group keeps its own slot and room through an edit.
  auto group = education::query_group(*guard(), algebra_);
  ASSERT_TRUE(group && *group);
  auto up = update_of(**group);
  up.capacity = 20;
  auto updated = education::db_education_update_group(database(), up, actor());
  ASSERT_TRUE(updated) << updated.error().message;
  EXPECT_EQ(updated->capacity, 20);

  // Moving it onto Chimie's room and hour is refused.
  up = update_of(*updated);
  up.room = "labo É";
  EXPECT_EQ(failure_of(education::db_education_update_group(database(), up, actor())),
            refusal("SCHEDULE_CONFLICT:room:Chimie"));
}

}  // namespace
}  // namespace pos::test
