// Worked-time history and the exception queries.
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "staff/shift_history_store.hpp"
#include "time_clock_test_support.hpp"

namespace pos::test {
namespace {

class ShiftHistoryTest : public TimeClockTest {
 protected:
  std::vector<std::int64_t> ids(const std::string& command, const std::string& body) {
    const std::string answer = call_text(command, body);
    const auto parsed = json::parse_json_value_text(answer);
    std::vector<std::int64_t> out;
    if (!parsed || !parsed->is_array()) {
      ADD_FAILURE() << command << " " << body << ": " << answer;
      return out;
    }
    for (const auto& row : parsed->as_array()) out.push_back(row.get("id")->as_int());
    return out;
  }
  static std::string shifts_body(std::int64_t user, std::int64_t days) {
    return fmt::format(R"({{"userId":{},"days":{}}})", user, days);
  }
  static std::string days_body(std::int64_t days) { return fmt::format(R"({{"days":{}}})", days); }
};

TEST_F(ShiftHistoryTest, OwnShiftsOfTheLastDaysLatestFirst) {
  const auto me = sign_in("Amina", "cashier");
  const auto colleague = add_user("Bilal", "cashier");
  const auto old = insert_shift(me.id, "2026-02-20T08:00:00+00:00", "completed", "2026-02-20T16:00:00+00:00");
  const auto recent = insert_shift(me.id, "2026-02-27T08:00:00+00:00", "completed", "2026-02-27T16:00:00+00:00");
  const auto edge = insert_shift(me.id, "2026-02-22T10:00:00.250+00:00", "completed", "x");  // exactly 7 days back
  const auto active = insert_shift(me.id, "2026-03-01T08:00:00+00:00");
  insert_shift(colleague, "2026-03-01T08:00:00+00:00");

  EXPECT_EQ(ids("get_user_shifts", shifts_body(me.id, 7)), (std::vector<std::int64_t>{active, recent, edge}));
  EXPECT_EQ(ids("get_user_shifts", shifts_body(me.id, 0)), std::vector<std::int64_t>{});
  EXPECT_EQ(ids("get_user_shifts", shifts_body(me.id, -2147483648LL)), std::vector<std::int64_t>{});
  EXPECT_EQ(ids("get_user_shifts", shifts_body(me.id, 2147483647LL)),
            (std::vector<std::int64_t>{active, recent, edge, old}));
  EXPECT_EQ(call_text("get_user_shifts", shifts_body(colleague, 7)), "ERR: Permission denied");
  EXPECT_EQ(call_text("get_user_shifts", shifts_body(me.id, 2147483648LL)).rfind("ERR: invalid args `days`", 0), 0u);
  EXPECT_EQ(call_text("get_team_shift_history", days_body(7)), "ERR: Permission denied");
}

TEST_F(ShiftHistoryTest, TeamHistoryListsOnlyCompletedShiftsOfEveryone) {
  const auto a = add_user("Amina", "cashier");
  const auto b = add_user("Bilal", "cashier");
  sign_in("Sara", "supervisor");
  const auto a_done = insert_shift(a, "2026-02-28T08:00:00+00:00", "completed", "2026-02-28T16:00:00+00:00");
  const auto b_done = insert_shift(b, "2026-02-28T09:00:00+00:00", "completed", "2026-02-28T17:00:00+00:00");
  const auto ancient = insert_shift(b, "1999-02-28T09:00:00+00:00", "completed", "1999-02-28T17:00:00+00:00");
  const auto future = insert_shift(b, "2026-03-01T10:00:00.250+00:00", "completed", "");
  insert_shift(a, "2026-03-01T08:00:00+00:00");  // active: never listed

  EXPECT_EQ(ids("get_team_shift_history", days_body(30)), (std::vector<std::int64_t>{future, b_done, a_done}));
  EXPECT_EQ(ids("get_team_shift_history", days_body(-5)), std::vector<std::int64_t>{future});
  EXPECT_EQ(ids("get_team_shift_history", days_body(0)), std::vector<std::int64_t>{future});
  EXPECT_EQ(ids("get_team_shift_history", days_body(2147483647LL)),
            (std::vector<std::int64_t>{future, b_done, a_done, ancient}));
}

TEST(DaysBackBound, WrittenInUtcAndSaturatingBeyondTheClock) {
  const auto now = kPinnedNow;
  EXPECT_EQ(staff::days_back_bound(now, 0), kPinnedNowText);
  EXPECT_EQ(staff::days_back_bound(now, 1), "2026-02-28T10:00:00.250+00:00");
  EXPECT_EQ(staff::days_back_bound(now, 365 * 400), "0000-01-01T00:00:00+00:00");
  EXPECT_EQ(staff::days_back_bound(now, -365 * 400), "9999-12-31T23:59:59.999999999+00:00");
  EXPECT_EQ(staff::days_back_bound(now, 2147483647LL), "0000-01-01T00:00:00+00:00");
}

TEST_F(ShiftHistoryTest, ExceptionsOfOneselfOrWithAViewingKey) {
  const auto me = sign_in("Amina", "cashier");
  const auto other = add_user("Bilal", "cashier");
  exec(fmt::format(
      "INSERT INTO shift_exceptions (user_id, kind, magnitude_minutes, recorded_at, dismissed_at) VALUES "
      "({0}, 'late', 5, '2024-05-01 12:00:00', NULL), ({0}, 'no_show', 0, '2024-05-02 08:00:00', '2024-05-03'), "
      "({0}, 'early_leave', 7, '2024-05-02 08:00:00', NULL), ({1}, 'late', 9, '2024-05-04 08:00:00', NULL)",
      me.id, other));
  const std::string mine = id_body("userId", me.id);
  EXPECT_EQ(ids("get_shift_exceptions", mine), (std::vector<std::int64_t>{3, 2, 1}));
  // Bounds compare as text: a date-only bound keeps its day, a "T" form drops it.
  EXPECT_EQ(ids("get_shift_exceptions", fmt::format(R"({{"userId":{},"sinceIso":"2024-05-01"}})", me.id)),
            (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(ids("get_shift_exceptions", fmt::format(R"({{"userId":{},"sinceIso":"2024-05-01T08:00:00Z"}})", me.id)),
            (std::vector<std::int64_t>{3, 2}));
  const auto rows = json::parse_json_value_text(call_text("get_shift_exceptions", mine));
  const auto& dismissed = rows->as_array()[1];
  EXPECT_EQ(dismissed.get("dismissed_at")->as_string(), "2024-05-03");
  EXPECT_TRUE(dismissed.get("schedule_shift_id")->is_null());
  EXPECT_TRUE(dismissed.get("acknowledged_by")->is_null());
  EXPECT_EQ(dismissed.get("magnitude_minutes")->as_int(), 0);

  EXPECT_EQ(call_text("get_shift_exceptions"), "ERR: Permission denied");
  EXPECT_EQ(call_text("get_shift_exceptions", id_body("userId", other)), "ERR: Permission denied");
  set_override(me.id, "time_clock.manage", true);  // not a viewing key here
  EXPECT_EQ(call_text("get_shift_exceptions"), "ERR: Permission denied");
  set_override(me.id, "accounts.view_others", true);
  EXPECT_EQ(ids("get_shift_exceptions", R"({"sinceIso":"2024-05-02"})"), (std::vector<std::int64_t>{4, 3, 2}));
}

TEST_F(ShiftHistoryTest, TheExceptionEngineSeesParsedWindowsOfUsableRows) {
  const auto a = add_user("Amina", "cashier");
  const auto b = add_user("Bilal", "cashier");
  const auto s1 = insert_shift(a, "2026-03-01T08:00:00+01:00", "completed", "2026-03-01T16:00:00Z");
  const auto s2 = insert_shift(a, "2026-03-01 09:00:00", "completed", "  ");
  insert_shift(a, "2026-03-01 soon", "completed", "2026-03-01T16:00:00Z");  // unreadable clock-in: left out
  const auto s4 = insert_shift(b, "2026-03-01T07:00:00Z", "completed", "later");
  insert_shift(b, "2026-03-01T07:30:00Z", "cancelled", "");  // unknown status: left out
  const auto s6 = insert_shift(b, "2026-03-01T09:00:00Z");
  insert_shift(b, "2026-02-01T09:00:00Z", "completed", "2026-02-01T10:00:00Z");  // before the bound

  const auto all = staff::list_user_time_shifts_for_exceptions(*db_, std::nullopt, "2026-03-01");
  ASSERT_TRUE(all) << all.error().message;
  using W = staff::WorkedShiftWindow;
  auto at = [](const char* t) { return staff::parse_rfc3339(t).value(); };
  const std::vector<W> expected = {
      W{s2, a, at("2026-03-01T09:00:00Z"), std::nullopt, true},
      W{s1, a, at("2026-03-01T07:00:00Z"), at("2026-03-01T16:00:00Z"), true},
      W{s4, b, at("2026-03-01T07:00:00Z"), std::nullopt, true},
      W{s6, b, at("2026-03-01T09:00:00Z"), std::nullopt, false},
  };
  EXPECT_EQ(*all, expected);
  const auto only_b = staff::list_user_time_shifts_for_exceptions(*db_, b, "2026-03-01");
  ASSERT_TRUE(only_b);
  EXPECT_EQ(only_b->size(), 2u);
}

}  // namespace
}  // namespace pos::test
