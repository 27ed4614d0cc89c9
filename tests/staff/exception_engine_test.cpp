// The engine over real shifts: plans on the shop's wall clock (one hour east
// of UTC), each exception stored once with its audit entry and coached,
// approved time off, and the window each run records.
#include <gtest/gtest.h>

#include "staff/exception_test_support.hpp"
#include "staff/staff_hooks.hpp"

namespace pos::test {
namespace {

using ExceptionEngineTest = ExceptionTest;

TEST_F(ExceptionEngineTest, StoresEachExceptionOnceWithItsAuditEntryAndCoachMessage) {
  const auto ann = add_user("ann", "cashier");
  // 09:00-17:00 local is 08:00-16:00 UTC; a clock-in at 08:10 UTC is ten minutes late.
  const auto plan_id = plan(ann, "2026-03-01", "09:00", "17:00");
  const auto shift_id = worked(ann, "2026-03-01T08:10:00Z", "2026-03-01T16:00:00Z");

  EXPECT_EQ(evaluate(ann, "2026-03-01T17:00:00Z"), 1);
  EXPECT_EQ(text("SELECT kind || ' ' || magnitude_minutes || ' ' || schedule_shift_id || ' ' || time_shift_id "
                 "FROM shift_exceptions"),
            "late 10 " + std::to_string(plan_id) + " " + std::to_string(shift_id));
  EXPECT_EQ(
      text("SELECT user || '|' || details || '|' || entity_type || '|' || entity_id || '|' || new_value || '|' || "
           "severity FROM audit_log WHERE action = 'shift.exception'"),
      "manager|Recorded late exception (10 min) for user " + std::to_string(ann) + "|time_shift|" +
          std::to_string(shift_id) + R"(|{"kind":"late","magnitude_minutes":10,"schedule_shift_id":)" +
          std::to_string(plan_id) + R"(,"time_shift_id":)" + std::to_string(shift_id) + R"(,"user_id":)" +
          std::to_string(ann) + "}|medium");
  EXPECT_EQ(text("SELECT title || '|' || exception_id FROM employee_notifications"),
            "You're showing as late today|" + std::to_string(scalar_int("SELECT id FROM shift_exceptions")));

  // Unchanged data: nothing new. A corrected clock-in leaves the first magnitude.
  EXPECT_EQ(evaluate(ann, "2026-03-01T17:05:00Z"), 0);
  exec("UPDATE time_shifts SET clock_in = '2026-03-01T08:00:00Z'");
  EXPECT_EQ(evaluate(ann, "2026-03-01T17:10:00Z"), 0);
  EXPECT_EQ(scalar_int("SELECT magnitude_minutes FROM shift_exceptions"), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'shift.exception'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notifications"), 1);
}

TEST_F(ExceptionEngineTest, ApprovedTimeOffAtThePlannedStartSuppressesTheNoShow) {
  const auto ann = add_user("ann", "cashier");
  const auto bob = add_user("bob", "cashier");
  plan(ann, "2026-02-28", "09:00", "17:00");
  const auto bobs_plan = plan(bob, "2026-02-28", "09:00", "17:00");
  // The window holds 08:00 UTC, the planned start, but not 09:00 UTC.
  for (const auto user : {ann, bob}) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO staff_requests (kind, requester_id, start_at, end_at, status) "
                                 "VALUES ('time_off', ?1, '2026-02-28T07:30:00Z', '2026-02-28T08:30:00Z', ?2)",
                                 {user, user == ann ? "approved" : "pending"}));
  }

  EXPECT_EQ(evaluate(ann, "2026-03-01T10:00:00Z"), 0);
  EXPECT_EQ(evaluate(bob, "2026-03-01T10:00:00Z"), 1);
  EXPECT_EQ(text("SELECT kind || ' ' || magnitude_minutes || ' ' || user_id FROM shift_exceptions"),
            "no_show 480 " + std::to_string(bob));
  EXPECT_EQ(text("SELECT entity_id FROM audit_log WHERE action = 'shift.exception'"), std::to_string(bobs_plan));
  EXPECT_EQ(text("SELECT severity || '|' || body FROM employee_notifications"),
            "high|We didn't see a clock-in for a shift you were scheduled for. Tap to view the shift details.");
}

TEST_F(ExceptionEngineTest, RecordsOnlyWhatLiesInTheRunsWindowButSeesTheShiftsAroundIt) {
  const auto ann = add_user("ann", "cashier");
  // Now 2026-03-08 12:00 UTC: the week back starts 2026-03-01 12:00 UTC.
  // A plan on the window's first date, worked by a shift that clocked in before the bound: no no-show.
  plan(ann, "2026-03-01", "09:00", "17:00");
  worked(ann, "2026-03-01T08:00:00Z", "2026-03-01T16:00:00Z");
  // A plan dated before the window, never worked, and a shift on a day off before the bound: not recorded.
  plan(ann, "2026-02-28", "09:00", "17:00");
  worked(ann, "2026-02-27T08:00:00Z", "2026-02-27T16:00:00Z");
  // Inside the window, never worked.
  const auto missed = plan(ann, "2026-03-02", "09:00", "17:00");

  EXPECT_EQ(evaluate(ann, "2026-03-08T12:00:00Z"), 1);
  EXPECT_EQ(text("SELECT kind || ' ' || schedule_shift_id FROM shift_exceptions"), "no_show " + std::to_string(missed));

  // The sweep (at the pinned 2026-03-01 10:00 UTC) looks a day back and forward
  // for everyone: ann's plan of 2026-02-28 now counts, bob's of 2026-03-05 not yet.
  const auto bob = add_user("bob", "cashier");
  plan(bob, "2026-03-01", "07:00", "08:00");
  plan(bob, "2026-03-05", "09:00", "11:00");
  sign_in("lead", "admin");
  EXPECT_EQ(call_text("run_exception_sweep"), "2");
  EXPECT_EQ(call_text("run_exception_sweep"), "0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM shift_exceptions WHERE user_id = " + std::to_string(bob)), 1);
  EXPECT_EQ(text("SELECT user FROM audit_log WHERE action = 'shift.exception' ORDER BY id DESC LIMIT 1"), "lead");
}

TEST_F(ExceptionEngineTest, TheInstalledEvaluationIsTheEngine) {
  const auto ann = add_user("ann", "cashier");
  plan(ann, "2000-01-03", "09:00", "17:00");
  // Far outside any window of the real clock: nothing recorded, no failure.
  auto done = staff::staff_hooks().evaluate_for_user(*db_, ann, "ann");
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM shift_exceptions"), 0);
  // Without any plan, an open shift of today is an unplanned clock-in.
  worked(ann, rfc3339_utc(std::chrono::system_clock::now() - std::chrono::hours(1)));
  ASSERT_TRUE(staff::staff_hooks().evaluate_for_user(*db_, ann, "ann"));
  EXPECT_EQ(text("SELECT kind FROM shift_exceptions"), "unscheduled_clock_in");
}

TEST_F(ExceptionEngineTest, ReviewCommandsAnnotateRecordedExceptions) {
  const auto ann = sign_in("ann", "cashier");
  const auto bob = add_user("bob", "cashier");
  plan(ann.id, "2026-02-28", "09:00", "17:00");
  plan(bob, "2026-02-28", "09:00", "17:00");
  evaluate(ann.id, "2026-03-01T10:00:00Z");
  evaluate(bob, "2026-03-01T10:00:00Z");
  const auto own =
      std::to_string(scalar_int("SELECT id FROM shift_exceptions WHERE user_id = " + std::to_string(ann.id)));
  const auto other =
      std::to_string(scalar_int("SELECT id FROM shift_exceptions WHERE user_id = " + std::to_string(bob)));

  EXPECT_EQ(call_text("set_exception_reason", R"({"exceptionId":)" + own + R"(,"reasonCode":"sick","reasonNote":""})"),
            "null");
  EXPECT_EQ(
      call_text("set_exception_reason", R"({"exceptionId":)" + own + R"(,"reasonCode":"bus","reasonNote":"late bus"})"),
      "null");
  EXPECT_EQ(
      text("SELECT reason_code || '|' || reason_note || '|' || reason_at FROM shift_exceptions WHERE id = " + own),
      "bus|late bus|2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(call_text("set_exception_reason", R"({"exceptionId":)" + other + R"(,"reasonCode":"x","reasonNote":""})"),
            "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(call_text("set_exception_reason", R"({"exceptionId":9999,"reasonCode":"x","reasonNote":""})"),
            "ERR: That exception no longer exists");
  EXPECT_EQ(call_text("acknowledge_exception", R"({"exceptionId":)" + own + R"(,"note":"ok"})"),
            "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(call_text("run_exception_sweep"), "ERR: Permission denied");

  const auto lead = sign_in("lead", "cashier");
  set_override(lead.id, "accounts.view_others", true);
  EXPECT_EQ(call_text("run_exception_sweep"), "0");
  set_override(lead.id, "time_clock.manage", true);
  EXPECT_EQ(call_text("set_exception_reason", R"({"exceptionId":)" + other + R"(,"reasonCode":"x","reasonNote":"y"})"),
            "null");
  EXPECT_EQ(call_text("acknowledge_exception", R"({"exceptionId":)" + other + R"(,"note":"seen"})"), "null");
  EXPECT_EQ(text("SELECT acknowledged_by || '|' || acknowledged_note FROM shift_exceptions WHERE id = " + other),
            std::to_string(lead.id) + "|seen");
  EXPECT_EQ(call_text("acknowledge_exception", R"({"exceptionId":9999,"note":"seen"})"),
            "ERR: That exception no longer exists");
  EXPECT_NE(call_text("acknowledge_exception", R"({"exceptionId":9999,"note":null})").find("ERR: "), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM shift_exceptions WHERE acknowledged_at IS NOT NULL"), 1);
}

}  // namespace
}  // namespace pos::test
