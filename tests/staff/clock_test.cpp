// Clocking in and out through the command handler.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "staff/time_shift_clock.hpp"
#include "time_clock_test_support.hpp"

namespace pos::test {
namespace {

std::string clock_in_body(std::int64_t user_id, const std::string& clock_in, const std::string& name = "Typed Name") {
  return fmt::format(R"({{"userId":{},"userName":"{}","clockIn":"{}","notes":"front till"}})", user_id, name, clock_in);
}

std::string clock_out_body(std::int64_t shift_id, const std::string& clock_out, const std::string& breaks = "[]",
                           double overtime = 0) {
  return fmt::format(
      R"({{"shiftId":{},"clockOut":"{}","breaksJson":{},"totalHours":99,"breakHours":99,"workHours":99,"overtimeHours":{}}})",
      shift_id, clock_out, json::json_value_to_text(json::Value(breaks)), overtime);
}

using ClockTest = TimeClockTest;

TEST_F(ClockTest, StaffClockThemselvesInAtTheServersTimeOnce) {
  const auto me = sign_in("Amina", "cashier");
  const std::string id = call_text("create_time_shift", clock_in_body(me.id, "2019-01-01T00:00:00Z"));
  ASSERT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM time_shifts")));
  // The caller's time and name are ignored; the session decides both.
  EXPECT_EQ(text_of_query("SELECT clock_in FROM time_shifts"), kPinnedNowText);
  EXPECT_EQ(text_of_query("SELECT user_name || '/' || user_name_at_creation || '/' || notes FROM time_shifts"),
            "Amina/Amina/front till");

  EXPECT_EQ(call_text("create_time_shift", clock_in_body(me.id, kPinnedNowText)), "ERR: already_clocked_in");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM time_shifts WHERE status = 'active'"), 1);

  const auto active = json::parse_json_value_text(call_text("get_active_shift_db", id_body("userId", me.id)));
  ASSERT_TRUE(active && active->is_object());
  EXPECT_EQ(active->get("status")->as_string(), "active");
  EXPECT_EQ(active->get("clock_out")->as_string(), "");
  EXPECT_EQ(active->get("breaks_json")->as_string(), "[]");
  EXPECT_EQ(call_text("get_active_shift_db", id_body("userId", me.id + 1)), "ERR: Permission denied");
  EXPECT_EQ(call_text("get_all_active_shifts"), "ERR: Permission denied");
  EXPECT_EQ(evaluated(), std::vector<std::int64_t>{me.id});
}

TEST_F(ClockTest, ClockingInSomeoneElseNeedsTheManagersKeyAndTakesTheirStoredName) {
  const auto other = add_user("Bilal", "cashier", /*active=*/false);
  const auto cashier = sign_in("Amina", "cashier");
  EXPECT_EQ(call_text("create_time_shift", clock_in_body(other, kPinnedNowText)),
            "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM time_shifts"), 0);

  const auto manager = sign_in("Malik", "manager");
  struct Case {
    const char* sent;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {"2026-03-01T10:05:00.250Z", "2026-03-01T10:05:00.250+00:00"},  // the drift allowance, to the nanosecond
      {"2026-03-01T10:05:00.251Z", nullptr},
      {"2026-03-01T12:00:00+03:00", "2026-03-01T09:00:00+00:00"},
      {"2026-03-01 08:00:00", nullptr},
      {"soon", nullptr},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM time_shifts");
    const std::string answer = call_text("create_time_shift", clock_in_body(other, c.sent));
    if (c.stored == nullptr) {
      EXPECT_EQ(answer, "ERR: invalid_clock_time") << c.sent;
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM time_shifts"), 0) << c.sent;
      continue;
    }
    EXPECT_NE(answer.rfind("ERR", 0), 0u) << c.sent << ": " << answer;
    EXPECT_EQ(text_of_query("SELECT clock_in FROM time_shifts"), c.stored);
    EXPECT_EQ(text_of_query("SELECT user_name || '/' || user_name_at_creation FROM time_shifts"), "Bilal/Bilal");
  }
  // A manager clocking himself in may also record a time of his own.
  EXPECT_NE(call_text("create_time_shift", clock_in_body(manager.id, "2026-03-01T07:00:00Z")).rfind("ERR", 0), 0u);
  EXPECT_EQ(text_of_query("SELECT clock_in FROM time_shifts WHERE user_id = " + std::to_string(manager.id)),
            "2026-03-01T07:00:00+00:00");
  (void)cashier;
}

TEST_F(ClockTest, AnUnknownUserIsRefusedByTheDatabaseAndNothingIsStored) {
  sign_in("Malik", "manager");
  EXPECT_EQ(call_text("create_time_shift", clock_in_body(424242, kPinnedNowText, "Ghost")),
            "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM time_shifts"), 0);
  EXPECT_TRUE(evaluated().empty());
}

TEST_F(ClockTest, OfTwoRacingClockInsExactlyOneOpensAShift) {
  const auto me = sign_in("Amina", "cashier");
  for (int round = 0; round < 5; ++round) {
    exec("DELETE FROM time_shifts");
    auto first =
        std::async(std::launch::async, [&] { return call_text("create_time_shift", clock_in_body(me.id, "")); });
    auto second =
        std::async(std::launch::async, [&] { return call_text("create_time_shift", clock_in_body(me.id, "")); });
    const std::string a = first.get(), b = second.get();
    EXPECT_EQ((a == "ERR: already_clocked_in") + (b == "ERR: already_clocked_in"), 1) << a << " / " << b;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM time_shifts WHERE status = 'active'"), 1);
  }
}

TEST_F(ClockTest, OfTwoRacingClockOutsWithoutTheManagersKeyOnlyOneCompletes) {
  // The break check runs after a clock-out has read the shift and before it
  // writes: holding each there until both arrive makes both read it active.
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  auto hooks = recording_hooks(/*evaluation_fails=*/false);
  hooks.validate_shift_breaks = [&](std::string_view breaks, staff::Instant in, staff::Instant end) {
    std::unique_lock lock(mutex);
    ++waiting;
    arrived.notify_all();
    arrived.wait_for(lock, std::chrono::seconds(2), [&] { return waiting % 2 == 0; });
    return staff::check_shift_breaks(breaks, in, end);
  };
  staff::set_staff_hooks(hooks);
  const auto me = sign_in("Amina", "cashier");
  for (int round = 0; round < 3; ++round) {
    const auto shift = insert_shift(me.id, "2026-03-01T08:00:00Z");
    auto first =
        std::async(std::launch::async, [&] { return call_text("complete_time_shift", clock_out_body(shift, "")); });
    auto second =
        std::async(std::launch::async, [&] { return call_text("complete_time_shift", clock_out_body(shift, "")); });
    const std::string a = first.get(), b = second.get();
    EXPECT_EQ((a == "null") + (b == "null"), 1) << a << " / " << b;
    EXPECT_EQ((a == "ERR: Permission denied: time_clock.manage") + (b == "ERR: Permission denied: time_clock.manage"),
              1)
        << a << " / " << b;
  }
}

TEST_F(ClockTest, ClockOutHoursComeFromTheServersClockAndTheCheckedBreaks) {
  const auto staff = add_user("Bilal", "cashier");
  sign_in("Malik", "manager");
  const auto shift = insert_shift(staff, "2026-03-01T08:00:00+00:00");
  const std::string breaks = R"([{"start":"2026-03-01T08:30:00Z","end":"2026-03-01T08:45:00Z","duration_minutes":99}])";
  // The manager's clock-out time is kept; the overtime claim is capped at the worked hours.
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(shift, "2026-03-01T09:30:00Z", breaks, 5)), "null");
  EXPECT_EQ(text_of_query("SELECT clock_out || ' ' || status || ' ' || breaks_json FROM time_shifts"),
            "2026-03-01T09:30:00+00:00 completed " + breaks);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT total_hours FROM time_shifts"), 1.5);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT break_hours FROM time_shifts"), 0.25);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT work_hours FROM time_shifts"), 1.25);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT overtime_hours FROM time_shifts"), 1.25);
  EXPECT_EQ(evaluated(), std::vector<std::int64_t>{staff});  // the owner, not the caller

  // Re-completing as a manager rewrites the end and the hours.
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(shift, "2026-03-01T10:00:00Z", "[]", -3)), "null");
  EXPECT_DOUBLE_EQ(real_of_query("SELECT total_hours FROM time_shifts"), 2.0);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT work_hours FROM time_shifts"), 2.0);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT overtime_hours FROM time_shifts"), 0.0);
  // A clock-out before the clock-in is refused and changes nothing.
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(shift, "2026-03-01T07:59:59Z")), "ERR: invalid_clock_time");
  EXPECT_EQ(text_of_query("SELECT clock_out FROM time_shifts"), "2026-03-01T10:00:00+00:00");
}

TEST_F(ClockTest, StaffClockOutAtTheServersTimeAndCannotRewriteACompletedShift) {
  const auto me = sign_in("Amina", "cashier");
  const auto shift = insert_shift(me.id, "2026-03-01T09:00:00.250+00:00");
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(shift, "2026-03-01T23:00:00Z", "[]", 3)), "null");
  EXPECT_EQ(text_of_query("SELECT clock_out FROM time_shifts"), kPinnedNowText);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT total_hours FROM time_shifts"), 1.0);
  EXPECT_DOUBLE_EQ(real_of_query("SELECT overtime_hours FROM time_shifts"), 1.0);

  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(shift, "")), "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(denied_rows(), 1);
  // Someone else's shift needs the manager's key, and an unknown id is told
  // apart before any key is asked for.
  const auto other_shift = insert_shift(add_user("Bilal", "cashier"), "2026-03-01T08:00:00Z");
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(other_shift, "")),
            "ERR: Permission denied: time_clock.manage");
  exec("DELETE FROM user_permission_overrides");
  set_override(me.id, "time_clock.clock_in_out", false);
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(987654, "")), "ERR: shift_not_found");
}

TEST_F(ClockTest, BreaksAtClockOutFollowTheBreakRulesUnlessTheClockInCannotBeRead) {
  const auto staff = add_user("Bilal", "cashier");
  sign_in("Malik", "manager");
  const auto shift = insert_shift(staff, "2026-03-01T08:00:00Z");
  const std::string outside = R"([{"start":"2026-03-01T07:30:00Z","end":"2026-03-01T08:15:00Z"}])";
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(shift, "2026-03-01T09:00:00Z", outside)),
            "ERR: invalid_break");
  EXPECT_EQ(text_of_query("SELECT status || '|' || clock_out || '|' || breaks_json FROM time_shifts"), "active||[]");
  EXPECT_EQ(last_audit("time_clock.break_rejected", "details"),
            R"({"reason":"break[0].start is before the shift's clock_in"})");
  EXPECT_EQ(last_audit("time_clock.break_rejected", "new_value"), outside);
  EXPECT_TRUE(evaluated().empty());

  // The database's own date-time form still measures the shift.
  const auto sql_form = insert_shift(add_user("Chadi", "cashier"), "2026-03-01 08:00:00");
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(sql_form, "2026-03-01T09:00:00Z")), "null");
  EXPECT_DOUBLE_EQ(real_of_query("SELECT total_hours FROM time_shifts WHERE id = " + std::to_string(sql_form)), 1.0);

  // An unreadable clock-in gives no hours and leaves the breaks unchecked.
  const auto unreadable = insert_shift(add_user("Dina", "cashier"), "this morning");
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(unreadable, "2026-03-01T09:00:00Z", "not json", 4)),
            "null");
  EXPECT_EQ(text_of_query("SELECT breaks_json || '|' || total_hours || '|' || overtime_hours FROM time_shifts "
                          "WHERE id = " +
                          std::to_string(unreadable)),
            "not json|0.0|0.0");
}

TEST(ShiftHours, OvertimeStaysWithinTheWorkedHours) {
  using staff::shift_hours;
  const staff::Instant in{std::chrono::hours{1000}};
  const staff::Instant out = in + std::chrono::hours{8};
  const std::vector<staff::BreakEntry> breaks;
  const std::pair<double, double> cases[] = {
      {2.5, 2.5},
      {-1, 0},
      {100, 8},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 8},
  };
  for (const auto& [sent, kept] : cases) EXPECT_DOUBLE_EQ(shift_hours(in, out, breaks, sent).overtime, kept) << sent;
}

TEST_F(ClockTest, NullColumnsOfOlderRowsReadAsTheirDefaults) {
  const auto me = sign_in("Malik", "manager");
  exec("INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, breaks_json, notes) VALUES (" +
       std::to_string(me.id) + ", 'Malik', '2026-03-01T08:00:00Z', NULL, NULL, NULL)");
  const auto all = json::parse_json_value_text(call_text("get_all_active_shifts"));
  ASSERT_TRUE(all && all->is_array() && all->as_array().size() == 1) << call_text("get_all_active_shifts");
  const auto& shift = all->as_array()[0];
  EXPECT_EQ(shift.get("clock_out")->as_string(), "");
  EXPECT_EQ(shift.get("breaks_json")->as_string(), "[]");
  EXPECT_EQ(shift.get("notes")->as_string(), "");
}

TEST_F(ClockTest, AFailingEvaluationNeverChangesAnAnswer) {
  staff::set_staff_hooks(recording_hooks(/*evaluation_fails=*/true));
  const auto me = sign_in("Malik", "manager");
  const std::string id = call_text("create_time_shift", clock_in_body(me.id, "2026-03-01T08:00:00Z"));
  EXPECT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM time_shifts")));
  const auto shift = std::stoll(id);
  const std::string breaks = R"([{"start":"2026-03-01T08:10:00Z","end":"2026-03-01T08:20:00Z"}])";
  EXPECT_EQ(call_text("update_shift_breaks", fmt::format(R"({{"shiftId":{},"breaksJson":{}}})", shift,
                                                         json::json_value_to_text(json::Value(breaks)))),
            "null");
  EXPECT_EQ(call_text("complete_time_shift", clock_out_body(shift, "2026-03-01T09:00:00Z", breaks)), "null");
  exec("INSERT INTO pending_break_proposals (shift_id, user_id, breaks_json) VALUES (" + id + ", " +
       std::to_string(me.id) + ", '[]')");
  EXPECT_EQ(call_text("resolve_pending_break_proposal",
                      R"({"proposalId":)" + std::to_string(scalar_int("SELECT MAX(id) FROM pending_break_proposals")) +
                          R"(,"decision":"approved"})"),
            "null");
  EXPECT_EQ(evaluated().size(), 4u);
  EXPECT_EQ(text_of_query("SELECT status || ' ' || breaks_json FROM time_shifts"), "completed []");
}

}  // namespace
}  // namespace pos::test
