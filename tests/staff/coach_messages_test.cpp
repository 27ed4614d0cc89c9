// The coach's exact texts, severities, links and details, and its one
// message per exception and per signal period.
#include "staff/coach_messages.hpp"

#include <gtest/gtest.h>

#include "staff/exception_test_support.hpp"

namespace pos::test {
namespace {

using CoachTest = ExceptionTest;

TEST_F(CoachTest, WritesOneMessagePerExceptionKindWithItsTexts) {
  const auto user = add_user("ann", "cashier");
  using staff::ExceptionKind;
  struct Case {
    ExceptionKind kind;
    std::int64_t magnitude;
    std::string severity, title, body;
  };
  const std::vector<Case> cases = {
      {ExceptionKind::Late, 12, "medium", "You're showing as late today",
       "Your time clock recorded a 12-minute delay against your scheduled start. Tap to review or correct it."},
      {ExceptionKind::Late, -3, "medium", "You're showing as late today",
       "Your time clock recorded a -3-minute delay against your scheduled start. Tap to review or correct it."},
      {ExceptionKind::EarlyLeave, 20, "medium", "You left early today",
       "We logged you clocking out 20 minutes before the end of your shift. Let your manager know if this was "
       "planned."},
      {ExceptionKind::NoShow, 480, "high", "You missed a scheduled shift",
       "We didn't see a clock-in for a shift you were scheduled for. Tap to view the shift details."},
      {ExceptionKind::Overtime, 45, "low", "You're approaching overtime",
       "You're 45 minutes past the regular shift threshold. Wrap up cleanly to keep your hours accurate."},
      {ExceptionKind::MissingClockOut, 961, "high", "Don't forget to clock out",
       "Your last shift is still open. Tap to clock out or fix the entry."},
  };
  std::int64_t exception_id = 50;
  for (const auto& c : cases) {
    ++exception_id;
    staff::coach_shift_exception(*db_, {user, 31, std::nullopt, c.kind, c.magnitude}, exception_id);
    EXPECT_EQ(text("SELECT kind || '|' || severity || '|' || title || '|' || body || '|' || "
                   "COALESCE(signal_type, 'NULL') || '|' || action_link FROM employee_notifications "
                   "WHERE exception_id = " +
                   std::to_string(exception_id)),
              "shift_exception|" + c.severity + "|" + c.title + "|" + c.body + "|NULL|/employees/" +
                  std::to_string(user) + "?section=exceptions");
  }
  EXPECT_EQ(text("SELECT details_json FROM employee_notifications WHERE exception_id = 51"),
            R"({"kind":"late","magnitude_minutes":12,"schedule_shift_id":31,"time_shift_id":null})");

  // An unplanned clock-in writes nothing; the same exception coached again stays one row.
  staff::coach_shift_exception(*db_, {user, std::nullopt, 7, ExceptionKind::UnscheduledClockIn, 0}, 90);
  staff::coach_shift_exception(*db_, {user, 31, std::nullopt, ExceptionKind::Late, 99}, 51);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notifications"), 6);
  EXPECT_EQ(
      scalar_int("SELECT COUNT(*) FROM employee_notifications WHERE exception_id = 51 AND body LIKE '%12-minute%'"), 1);
}

TEST_F(CoachTest, WritesWarningSignalsOncePerPeriodStart) {
  const auto user = add_user("ann", "cashier");
  auto signal = [&](std::string type, std::int64_t polarity, std::int64_t weight, std::string start) {
    staff::BehaviorSignal s;
    s.user_id = user;
    s.signal_type = std::move(type);
    s.polarity = polarity;
    s.weight = weight;
    s.period_start = std::move(start);
    s.period_end = "2026-03-31T23:59:59.999+00:00";
    staff::coach_behavior_signal(*db_, s);
  };
  struct Case {
    std::string type;
    std::int64_t weight;
    std::string severity, title, body;
  };
  const std::vector<Case> cases = {
      {"void_rate_high", 3, "high", "Heads-up on void count",
       "Your void rate is higher than usual today. Review recent voids to make sure each one is legitimate."},
      {"refund_rate_high", 3, "high", "Heads-up on refund count",
       "Your refund rate is trending high. Tap to review recent refunds before they show up on the owner's "
       "dashboard."},
      {"large_discount_applied", 2, "medium", "Large discount applied",
       "We logged an unusually large discount on a recent sale. Make sure it's documented if it was intentional."},
      {"late_streak_3", 2, "medium", "Lateness streak detected",
       "Your last few shifts started late. A small head start tomorrow keeps you in the clear."},
      {"no_show", 4, "high", "Missed shift on record",
       "Your schedule shows a shift without a matching clock-in. Tap to review or fix it."},
      {"overtime_streak", 1, "low", "Overtime streak",
       "You've been racking up overtime lately. Pace yourself so the hours stay healthy."},
      {"cash_drawer_gap", 0, "low", "Heads-up: cash drawer gap", "Tap to view the details on your dashboard."},
      {"odd__type_", -5, "low", "Heads-up: odd  type ", "Tap to view the details on your dashboard."},
  };
  for (const auto& c : cases) {
    signal(c.type, -1, c.weight, "2026-03-01T00:00:00+00:00");
    EXPECT_EQ(text("SELECT kind || '|' || severity || '|' || title || '|' || body || '|' || action_link || '|' || "
                   "COALESCE(exception_id, 'NULL') FROM employee_notifications WHERE signal_type = '" +
                   c.type + "'"),
              "behavior_signal|" + c.severity + "|" + c.title + "|" + c.body + "|/employees/" + std::to_string(user) +
                  "?section=signals|NULL");
  }
  EXPECT_EQ(
      text("SELECT details_json FROM employee_notifications WHERE signal_type = 'void_rate_high'"),
      R"({"period_end":"2026-03-31T23:59:59.999+00:00","period_start":"2026-03-01T00:00:00+00:00","signal_type":"void_rate_high","weight":3})");

  // Positive and neutral signals write nothing; a re-stored signal keeps its first row.
  signal("attendance_perfect", 1, 2, "2026-03-01T00:00:00+00:00");
  signal("top_seller", 0, 3, "2026-03-01T00:00:00+00:00");
  signal("void_rate_high", -1, 1, "2026-03-01T00:00:00+00:00");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notifications"), 8);
  EXPECT_EQ(text("SELECT severity FROM employee_notifications WHERE signal_type = 'void_rate_high'"), "high");
  // Another period start is another message.
  signal("void_rate_high", -1, 3, "2026-04-01T00:00:00+00:00");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notifications WHERE signal_type = 'void_rate_high'"), 2);
  // A user that does not exist: refused by the foreign key, quietly.
  staff::BehaviorSignal ghost;
  ghost.user_id = 9999;
  ghost.signal_type = "no_show";
  ghost.polarity = -1;
  staff::coach_behavior_signal(*db_, ghost);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notifications WHERE user_id = 9999"), 0);
}

}  // namespace
}  // namespace pos::test
