// The team's live status command: the window's two instants, the guard and
// the answer's form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "performance_test_support.hpp"

namespace pos::test {
namespace {

using ::testing::HasSubstr;

class TeamLiveTest : public PerformanceTest {
 protected:
  std::string live(const std::string& start, const std::string& end) {
    return call_text("get_team_live_status", R"({"dayStart":")" + start + R"(","dayEnd":")" + end + R"("})");
  }
};

TEST_F(TeamLiveTest, WindowIsReadInAnyOffsetAndCheckedAfterTheGuard) {
  const auto clerk = sign_in("clerk", "cashier");
  // Neither key: refused whatever the dates.
  EXPECT_EQ(live("junk", "junk"), "ERR: Permission denied");
  EXPECT_THAT(call_text("get_team_live_status", R"({"dayStart":1,"dayEnd":"x"})"),
              HasSubstr("invalid args `dayStart` for command `get_team_live_status`"));
  set_override(clerk.id, "time_clock.manage", true);
  EXPECT_THAT(live("junk", "also junk"), HasSubstr("ERR: day_start must be an RFC3339 timestamp: "));
  EXPECT_THAT(live("2026-03-01T00:00:00Z", "2026-03-01"), HasSubstr("ERR: day_end must be an RFC3339 timestamp: "));
  EXPECT_EQ(live("2026-03-01T10:00:00+01:00", "2026-03-01T08:59:59Z"), "ERR: day_end must not be before day_start");

  // A shift completed at 23:30 UTC on the 28th lies in the 1st's window at +01:00.
  const auto worker = add_user("worker", "cashier");
  add_user("gone", "cashier", false);
  exec("INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, status, work_hours) VALUES (" +
       std::to_string(worker) + ", 'w', '2026-02-28T23:30:00+00:00', '2026-03-01T03:30:00+00:00', 'completed', 4)");
  const std::string both = live("2026-03-01T00:00:00+01:00", "2026-03-01T23:59:59+01:00");
  EXPECT_EQ(both,
            R"([{"user_id":)" + std::to_string(clerk.id) +
                R"(,"status":"clocked_out","active_shift_id":null,"active_clock_in":null,"active_break_hours":0.0,)"
                R"("active_break_started_at":null,"completed_work_hours":0.0,"completed_break_hours":0.0,)"
                R"("completed_overtime_hours":0.0,"first_clock_in":null},{"user_id":)" +
                std::to_string(worker) +
                R"(,"status":"clocked_out","active_shift_id":null,"active_clock_in":null,"active_break_hours":0.0,)"
                R"("active_break_started_at":null,"completed_work_hours":4.0,"completed_break_hours":0.0,)"
                R"("completed_overtime_hours":0.0,"first_clock_in":"2026-02-28T23:30:00+00:00"}])");
  // Equal bounds are a window too.
  EXPECT_THAT(live("2026-03-01T00:30:00+01:00", "2026-03-01T00:30:00+01:00"), HasSubstr(R"("completed_work_hours":4.0)"));

  set_override(clerk.id, "time_clock.manage", false);
  set_override(clerk.id, "time_clock.view_others", true);
  EXPECT_THAT(live("2026-03-01T00:00:00Z", "2026-03-01T23:59:59Z"), HasSubstr(R"("user_id")"));
}

}  // namespace
}  // namespace pos::test
