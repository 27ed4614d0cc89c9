// Dated sessions from the weekly slots of the active groups.
#include "education/session_generation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "education/group_test_support.hpp"

namespace pos::test {
namespace {

class SessionGeneration : public GroupsTest {
 protected:
  std::string dates_of(const std::string& group_id) {
    return text(
        "SELECT COALESCE(group_concat(session_date || ' ' || start_time, ', '), '') FROM "
        "(SELECT * FROM education_sessions WHERE group_id='" +
        group_id + "' ORDER BY session_date, start_time)");
  }
  education::EducationGroupRecord group(const std::string& name, const std::string& start, const std::string& end,
                                        std::vector<education::EducationScheduleSlotInput> slots) {
    auto in = group_input(name);
    in.start_date = start;
    in.end_date = end;
    in.schedule = std::move(slots);
    return create_group(in);
  }
};

TEST_F(SessionGeneration, WindowMeetsGroupDatesAndWeekdays) {
  const std::int64_t karim = seed_teacher("Karim");
  auto in = group_input("Algebra 1", "Salle B", karim);
  in.teacher_name = "Karim B.";
  in.start_date = "2025-03-05";  // a Wednesday inside the window
  in.end_date = "2025-03-20";
  in.schedule = {{1, "10:00", "11:00"}, {7, "09:00", "10:30"}, {3, "16:00", "17:00"}};
  const auto algebra = create_group(in);
  const auto whole = group("Physics", "2025-01-06", "2025-06-27", {{2, "08:00", "09:00"}});
  const auto ended = group("Chemistry", "2025-01-06", "2025-03-01", {{6, "08:00", "09:00"}});

  // 2025-03-01 (Saturday) .. 2025-03-16 (Sunday).
  EXPECT_EQ(generate("2025-03-01", "2025-03-16"), 8);
  EXPECT_EQ(dates_of(algebra.id),
            "2025-03-05 16:00, 2025-03-09 09:00, 2025-03-10 10:00, 2025-03-12 16:00, 2025-03-16 09:00");
  EXPECT_EQ(dates_of(whole.id), "2025-03-04 08:00, 2025-03-11 08:00");
  EXPECT_EQ(dates_of(ended.id), "2025-03-01 08:00");
  // The session copies the slot's times and the group's teacher and room.
  EXPECT_EQ(text("SELECT end_time||' '||teacher_user_id||' '||teacher_name||' '||room||' '||status||' '||version||' '||"
                 "created_at||' '||(updated_at=created_at)||' '||(cancellation_reason='') FROM education_sessions "
                 "WHERE group_id='" +
                 algebra.id + "' AND session_date='2025-03-09'"),
            "10:30 " + std::to_string(karim) + " Karim B. Salle B scheduled 1 2025-03-04T09:15:02.123+00:00 1 1");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_sessions WHERE schedule_slot_id IS NULL"), 0);

  // An overlapping run adds only what is missing, and counts only that.
  EXPECT_EQ(generate("2025-03-10", "2025-03-20"), 3);  // Algebra 17th and 19th, Physics 18th
  EXPECT_EQ(dates_of(whole.id), "2025-03-04 08:00, 2025-03-11 08:00, 2025-03-18 08:00");
  EXPECT_EQ(generate("2025-03-01", "2025-03-20"), 0);

  // A single day makes at most one session per matching slot.
  EXPECT_EQ(generate("2025-03-25", "2025-03-25"), 1);
  EXPECT_EQ(generate("2025-03-29", "2025-03-29"), 0);  // a Saturday after Chemistry ended
}

TEST_F(SessionGeneration, OnlyActiveGroupsGetSessions) {
  const auto active = group("Active", "2025-01-06", "2025-06-27", {{1, "10:00", "11:00"}});
  for (const char* status : {"draft", "suspended", "completed", "archived"}) {
    const auto other = group(status, "2025-01-06", "2025-06-27", {{1, "12:00", "13:00"}});
    exec("UPDATE education_groups SET status='" + std::string(status) + "' WHERE id='" + other.id + "'");
  }
  EXPECT_EQ(generate("2025-03-03", "2025-03-03"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_sessions"), 1);
  EXPECT_NE(session_at(active.id, "2025-03-03"), "<none>");
}

TEST_F(SessionGeneration, WindowChecksAndKeyReplay) {
  group("Algebra", "2025-01-06", "2025-12-31", {{1, "10:00", "11:00"}});
  struct Case {
    const char* from;
    const char* to;
    std::string expected;
  };
  const Case cases[] = {
      {"2025-3-01", "2025-03-02", refusal("Session start date must use YYYY-MM-DD")},
      {"2025-03-01", "2025-03-32", refusal("Session end date must use YYYY-MM-DD")},
      {"2025-03-02", "2025-03-01", refusal("Session generation window must be 0 to 120 days")},
      {"2025-01-01", "2025-05-02", refusal("Session generation window must be 0 to 120 days")},  // 121 days
      {"2025-01-01", "2025-05-01", "ok"},  // 120 days, 121 calendar days
  };
  int n = 0;
  for (const Case& c : cases) {
    auto r = education::db_education_generate_sessions(database(), c.from, c.to, "w-" + std::to_string(++n), actor());
    EXPECT_EQ(r ? "ok" : r.error().message, c.expected) << c.from << " " << c.to;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_sessions"), 17);  // Mondays 2025-01-06..2025-04-28
  EXPECT_EQ(
      scalar_int("SELECT COUNT(*) FROM education_idempotency_operations WHERE operation_kind='sessions.generate'"), 1);

  // The same key and window answers the first count without writing.
  exec("DELETE FROM education_sessions WHERE session_date='2025-01-06'");
  EXPECT_EQ(
      education::db_education_generate_sessions(database(), "2025-01-01", "2025-05-01", "w-5", actor()).value_or(-1),
      17);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_sessions"), 16);
  EXPECT_EQ(audit_rows("education.sessions.generated"), 1);
  EXPECT_EQ(text("SELECT entity_type||' '||entity_id||' '||details||' '||new_value FROM audit_log "
                 "WHERE action='education.sessions.generated'"),
            "education_session_batch w-5 {\"created\":17,\"date_from\":\"2025-01-01\",\"date_to\":\"2025-05-01\"} "
            "{\"created\":17}");
  EXPECT_EQ(
      failure_of(education::db_education_generate_sessions(database(), "2025-01-01", "2025-04-30", "w-5", actor())),
      refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
  exec("UPDATE education_idempotency_operations SET result_json='{\"created\":\"17\"}'");
  EXPECT_EQ(
      failure_of(education::db_education_generate_sessions(database(), "2025-01-01", "2025-05-01", "w-5", actor())),
      refusal("Stored generation result is invalid"));
}

TEST_F(SessionGeneration, MovedSessionsFreeTheirPlaceCancelledOnesKeepIt) {
  const auto algebra = group("Algebra", "2025-01-06", "2025-06-27", {{1, "10:00", "11:00"}});
  EXPECT_EQ(generate("2025-03-03", "2025-03-10"), 2);
  exec("UPDATE education_sessions SET start_time='14:00', end_time='15:00' WHERE session_date='2025-03-03'");
  exec(
      "UPDATE education_sessions SET status='cancelled_center', cancellation_reason='Strike' "
      "WHERE session_date='2025-03-10'");
  EXPECT_EQ(generate("2025-03-03", "2025-03-10"), 1);
  EXPECT_EQ(dates_of(algebra.id), "2025-03-03 10:00, 2025-03-03 14:00, 2025-03-10 10:00");
}

TEST_F(SessionGeneration, AStoredGroupDateThatDoesNotReadStopsTheRun) {
  group("Algebra", "2025-01-06", "2025-06-27", {{1, "10:00", "11:00"}});
  const auto broken = group("Broken", "2025-01-06", "2025-06-27", {{2, "10:00", "11:00"}});
  exec("UPDATE education_groups SET start_date='2025-01-6' WHERE id='" + broken.id + "'");
  EXPECT_EQ(
      failure_of(education::db_education_generate_sessions(database(), "2025-03-01", "2025-03-31", "b-1", actor())),
      refusal("Group start date must use YYYY-MM-DD"));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_sessions"), 0);
  EXPECT_EQ(
      scalar_int("SELECT COUNT(*) FROM education_idempotency_operations WHERE operation_kind='sessions.generate'"), 0);
}

}  // namespace
}  // namespace pos::test
