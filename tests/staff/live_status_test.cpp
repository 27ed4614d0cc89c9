// The team's live status snapshot.
#include "staff/live_status.hpp"

#include <gtest/gtest.h>

#include <string>

#include "time_clock_test_support.hpp"

namespace pos::test {
namespace {

using staff::Instant;
using staff::StaffLiveStatus;

Instant at(const char* text) { return staff::parse_rfc3339(text).value(); }

class LiveStatusTest : public TimeClockTest {
 protected:
  void entry(std::int64_t user, const std::string& type, const std::string& timestamp) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO time_entries (user_id, user_name, entry_type, timestamp) "
                                 "VALUES (?1, 'x', ?2, ?3)",
                                 {user, type, timestamp}));
  }
  void completed(std::int64_t user, const std::string& clock_in, double work, double brk, double overtime) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, status, "
                                 "work_hours, break_hours, overtime_hours) VALUES (?1, 'x', ?2, ?2, 'completed', ?3, "
                                 "?4, ?5)",
                                 {user, clock_in, work, brk, overtime}));
  }

  std::vector<StaffLiveStatus> snapshot(const char* start, const char* end) {
    auto statuses = staff::compute_team_live_status(*db_, at(start), at(end));
    EXPECT_TRUE(statuses) << statuses.error().message;
    return statuses.value_or(std::vector<StaffLiveStatus>{});
  }
};

TEST_F(LiveStatusTest, EveryActiveUserByNameWithStatusFromTheNewestEntry) {
  const auto zoe = add_user("Zoe", "cashier");
  const auto adam = add_user("Adam", "cashier");
  const auto gone = add_user("Gone", "cashier", /*active=*/false);
  const auto mona = add_user("Mona", "cashier");
  const auto karim = add_user("Karim", "cashier");
  entry(zoe, "clock_in", "2026-03-01T08:00:00+00:00");
  entry(zoe, "break_end", "2026-03-01T09:00:00+00:00");  // any other type means clocked in
  entry(adam, "clock_in", "2026-03-01T08:00:00+00:00");
  entry(adam, "clock_out", "2026-03-01T08:00:00+00:00");  // same time stamp: the later row decides
  entry(mona, "clock_out", "2026-03-01T08:00:00+00:00");
  entry(mona, "break_start", "2026-03-01T08:00:00+00:00");
  entry(gone, "clock_in", "2026-03-01T08:00:00+00:00");
  completed(gone, "2026-03-01T08:00:00+00:00", 5, 0, 0);

  const auto statuses = snapshot("2026-03-01T00:00:00Z", "2026-03-01T23:59:59Z");
  ASSERT_EQ(statuses.size(), 4u);
  EXPECT_EQ(statuses[0].user_id, adam);
  EXPECT_EQ(statuses[0].status, "clocked_out");
  EXPECT_EQ(statuses[1].user_id, karim);  // nothing recorded: every starting value
  EXPECT_EQ(json::to_text(statuses[1]),
            "{\"user_id\":" + std::to_string(karim) +
                ",\"status\":\"clocked_out\",\"active_shift_id\":null,\"active_clock_in\":null,"
                "\"active_break_hours\":0.0,\"active_break_started_at\":null,\"completed_work_hours\":0.0,"
                "\"completed_break_hours\":0.0,\"completed_overtime_hours\":0.0,\"first_clock_in\":null}");
  EXPECT_EQ(statuses[2].user_id, mona);
  EXPECT_EQ(statuses[2].status, "on_break");
  EXPECT_EQ(statuses[3].user_id, zoe);
  EXPECT_EQ(statuses[3].status, "clocked_in");

  EXPECT_EQ(
      staff::compute_team_live_status(*db_, at("2026-03-02T00:00:00Z"), at("2026-03-01T00:00:00Z")).error().message,
      "day_end must not be before day_start");
}

TEST_F(LiveStatusTest, ActiveShiftAndTheBreakBeingTaken) {
  const auto on_break = add_user("Adam", "cashier");
  const auto working = add_user("Bea", "cashier");
  entry(on_break, "break_start", "2026-03-01T09:00:00+00:00");
  entry(working, "clock_in", "2026-03-01T07:00:00+00:00");
  const std::string open_last = R"([{"start":"s1","end":"e1"},{"start":"s2"}])";
  exec("INSERT INTO time_shifts (user_id, user_name, clock_in, break_hours, breaks_json) VALUES (" +
       std::to_string(on_break) + ", 'x', '2026-02-28T22:00:00+00:00', 0.5, '" + open_last + "')");
  exec("INSERT INTO time_shifts (user_id, user_name, clock_in, breaks_json) VALUES (" + std::to_string(working) +
       ", 'x', '2026-03-01T07:00:00+00:00', '" + open_last + "')");
  // The active shift began before the window and is earlier than the completed one inside it.
  completed(on_break, "2026-03-01T01:00:00+00:00", 2, 0.25, 1);
  completed(on_break, "2026-03-01T03:00:00+00:00", 1.5, 0, 0.5);

  const auto statuses = snapshot("2026-03-01T00:00:00Z", "2026-03-01T23:59:59Z");
  ASSERT_EQ(statuses.size(), 2u);
  const auto& a = statuses[0];
  EXPECT_EQ(a.status, "on_break");
  EXPECT_EQ(a.active_clock_in, "2026-02-28T22:00:00+00:00");
  EXPECT_EQ(a.first_clock_in, "2026-02-28T22:00:00+00:00");
  EXPECT_DOUBLE_EQ(a.active_break_hours, 0.5);
  EXPECT_EQ(a.active_break_started_at, "s2");
  EXPECT_DOUBLE_EQ(a.completed_work_hours, 3.5);
  EXPECT_DOUBLE_EQ(a.completed_break_hours, 0.25);
  EXPECT_DOUBLE_EQ(a.completed_overtime_hours, 1.5);
  // Clocked in with an open break in the shift: no break start is reported.
  EXPECT_EQ(statuses[1].status, "clocked_in");
  EXPECT_TRUE(statuses[1].active_shift_id.has_value());
  EXPECT_EQ(statuses[1].active_break_started_at, std::nullopt);
}

TEST_F(LiveStatusTest, WindowBoundsAreInclusiveTextsInUtc) {
  const auto user = add_user("Adam", "cashier");
  completed(user, "2026-03-01T10:00:00.250+00:00", 1, 0, 0);  // exactly the bound
  completed(user, "2026-03-01T10:00:00.251+00:00", 10, 0, 0);
  completed(user, "2026-03-01T10:00:00.249+00:00", 100, 0, 0);
  // Equal bounds, written from another zone: only the shift at that very instant counts.
  auto statuses = snapshot("2026-03-01T11:00:00.25+01:00", "2026-03-01T10:00:00.250Z");
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_DOUBLE_EQ(statuses[0].completed_work_hours, 1);
  EXPECT_EQ(statuses[0].first_clock_in, "2026-03-01T10:00:00.250+00:00");
  statuses = snapshot("2026-03-01T10:00:00.250Z", "2026-03-01T10:00:00.251Z");
  EXPECT_DOUBLE_EQ(statuses[0].completed_work_hours, 11);
}

TEST(OpenBreakStart, TheNewestOpenBreakScanningBackOverClosedOnes) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"([{"start":"a","end":"x"},{"start":"b"}])", "b"},
      {R"([{"start":"a"},{"start":"b","end":"x"}])", "a"},
      {R"([{"start":"a","end":"x"},{"start":"b","end":""}])", "b"},
      {R"([{"start":"a","end":null}])", "a"},
      {R"([{"start":"a","end":5}])", "a"},
      {R"([{"start":"a"},{"end":"x"}])", std::nullopt},
      {R"([{"start":"a"},{"start":3,"end":"x"}])", std::nullopt},
      {R"([{"start":"a"},"b"])", std::nullopt},
      {R"([{"start":"a","end":"x"}])", std::nullopt},
      {"[]", std::nullopt},
      {"{\"start\":\"a\"}", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(staff::open_break_start(text), expected) << text;
}

}  // namespace
}  // namespace pos::test
