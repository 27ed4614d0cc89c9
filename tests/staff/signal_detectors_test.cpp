// The detectors' limits over real rows, and the engine: stored once per
// period start, a new warning raised once to the owner and the employee.
#include <gtest/gtest.h>

#include "staff/behavior_signal_detectors.hpp"
#include "staff/exception_test_support.hpp"

namespace pos::test {
namespace {

class SignalDetectorsTest : public ExceptionTest {
 protected:
  staff::PerformanceRecord record(std::int64_t user_id, const std::string& role = "cashier") {
    staff::PerformanceRecord r;
    r.user_id = user_id;
    r.role = role;
    r.period_start = "2026-03-01T00:00:00+00:00";
    r.period_end = "2026-03-31T23:59:59.999+00:00";
    r.contribution.kind = "sales";
    return r;
  }

  // The kinds that fire, with their details, as "kind {details}; ...".
  std::string fired(const staff::PerformanceRecord& r, const std::set<std::string>& disabled = {}) {
    auto signals = staff::run_signal_detectors(*db_, r, disabled);
    if (!signals) return "ERR: " + signals.error().message;
    std::string out;
    for (const auto& s : *signals) {
      if (!out.empty()) out += "; ";
      out += s.signal_type + " " + json::json_value_to_text(s.details);
    }
    return out;
  }

  void sale(std::int64_t cashier, double total, const std::string& at, double discount = 0, double subtotal = 0,
            const std::string& status = "paid") {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO sales (device_id, total_amount, items_count, cashier_id, timestamp, "
                                 "payment_status, discount_amount, subtotal) VALUES ('t', ?1, 1, ?2, ?3, ?4, ?5, ?6)",
                                 {total, cashier, at, status, discount, subtotal}));
  }

  void exception(std::int64_t user, const std::string& kind, const std::string& recorded_at) {
    exec("INSERT INTO shift_exceptions (user_id, time_shift_id, kind, recorded_at) VALUES (" + std::to_string(user) +
         ", NULL, '" + kind + "', '" + recorded_at + "')");
  }
};

TEST_F(SignalDetectorsTest, RateAndTargetLimitsFromTheRecord) {
  const auto ann = add_user("ann", "cashier");
  struct Case {
    std::int64_t sales, voids, refunds;
    std::optional<double> progress;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {19, 10, 0, std::nullopt, ""},
      {20, 1, 1, std::nullopt, ""},
      {20, 2, 0, std::nullopt, R"(void_rate_high {"sales_count":20,"threshold":0.05,"void_count":2,"void_rate":0.1})"},
      {40, 0, 3, std::nullopt,
       R"(refund_rate_high {"refund_count":3,"refund_rate":0.075,"sales_count":40,"threshold":0.05})"},
      {0, 0, 0, 0.999, ""},
      {0, 0, 0, 1.0, R"(target_met {"sales_total":0.0,"target_amount":null,"target_progress_raw":1.0})"},
  };
  for (const auto& c : cases) {
    auto r = record(ann);
    r.sales_count = c.sales;
    r.void_count = c.voids;
    r.refund_count = c.refunds;
    r.target_progress_raw = c.progress;
    EXPECT_EQ(fired(r), c.expected) << c.sales << "/" << c.voids << "/" << c.refunds;
  }
  auto r = record(ann);
  r.contribution.value_total = 115;
  r.previous_value_total = 100;
  EXPECT_EQ(fired(r),
            R"(improving {"change_ratio":0.15,"contribution_kind":"sales","current":115.0,"previous":100.0})");
  r.previous_value_total = 0;
  EXPECT_EQ(fired(r), "");
}

TEST_F(SignalDetectorsTest, SaleAndShiftLimitsFromTheTables) {
  const auto ann = add_user("ann", "cashier");
  const auto bob = add_user("bob", "cashier");
  const auto max = add_user("max", "manager");
  sale(ann, 70, "2026-03-02T10:00:00+00:00", 30, 100);  // exactly 30 %: not counted
  sale(max, 69.5, "2026-03-02T10:00:00+00:00", 30.5, 100);
  EXPECT_EQ(fired(record(ann)).find("large_discount_applied"), std::string::npos);
  sale(ann, 69.5, "2026-03-02T11:00:00+00:00", 30.5, 100);
  EXPECT_NE(fired(record(ann)).find(R"(large_discount_applied {"occurrences":1,"threshold_pct":30})"),
            std::string::npos);
  EXPECT_EQ(fired(record(max, "manager")).find("large_discount_applied"), std::string::npos);

  // Late days 1, 2, 4, 5: no streak; adding the 3rd makes one, listing every late date.
  for (const auto* day : {"01", "02", "04", "05"}) exception(bob, "late", std::string("2026-03-") + day + " 08:10:00");
  exception(bob, "overtime", "2026-03-02 18:00:00");
  exception(bob, "overtime", "2026-03-03 18:00:00");
  EXPECT_EQ(fired(record(bob)), "");
  exception(bob, "late", "2026-03-03 08:10:00");
  exception(bob, "overtime", "2026-03-04 18:00:00");
  exception(bob, "late", "2026-02-28 23:59:59");  // before the period
  EXPECT_EQ(
      fired(record(bob)),
      R"(late_streak_3 {"consecutive_late_days":3,"late_dates":["2026-03-01","2026-03-02","2026-03-03","2026-03-04","2026-03-05"]}; )"
      R"(overtime_streak {"overtime_count":3})");
}

TEST_F(SignalDetectorsTest, AttendanceAndTopSeller) {
  const auto ann = add_user("ann", "cashier");
  const auto bob = add_user("bob", "cashier");
  const auto max = add_user("max", "manager");
  // No plan in the 14 days up to the period's end: nothing, whatever else.
  plan(ann, "2026-03-10", "09:00", "17:00");
  EXPECT_EQ(fired(record(ann)), "");
  plan(ann, "2026-03-20", "09:00", "17:00");
  plan(ann, "2026-03-21", "09:00", "17:00");
  EXPECT_EQ(fired(record(ann)), R"(attendance_perfect {"scheduled_days":2})");
  exception(ann, "early_leave", "2026-03-25 16:00:00");
  EXPECT_EQ(fired(record(ann)), "");

  // Equal paid totals: the lower id; a manager never; unpaid sales do not count.
  sale(ann, 100, "2026-03-05T10:00:00+00:00");
  sale(bob, 100, "2026-03-05T10:00:00+00:00");
  sale(bob, 500, "2026-03-05T11:00:00+00:00", 0, 0, "unpaid");
  sale(max, 900, "2026-03-05T10:00:00+00:00");
  auto a = record(ann);
  a.sales_total = 100;
  auto b = record(bob);
  b.sales_total = 100;
  auto m = record(max, "manager");
  m.sales_total = 900;
  EXPECT_EQ(fired(a), R"(top_seller {"sales_total":100.0})");
  EXPECT_EQ(fired(b), "");
  EXPECT_EQ(fired(m), "");
}

TEST_F(SignalDetectorsTest, RoleStandoutComparesPeersOfTheSameKind) {
  const auto ann = add_user("ann", "cashier");
  const auto bob = add_user("bob", "cashier");
  const auto tom = add_user("tom", "technician");
  auto standout = [&](std::int64_t user, double own) {
    auto r = record(user);
    r.contribution.value_total = own;
    r.contribution.unit_label = "sales";
    return fired(r);
  };
  // Bob's peer ann sells nothing: no peer scores, no signal.
  EXPECT_EQ(standout(bob, 50), "");
  sale(ann, 50, "2026-03-05T10:00:00+00:00");
  // Equal scores go to the lower id.
  EXPECT_EQ(standout(bob, 50), "");
  EXPECT_EQ(standout(ann, 50), "");  // bob's sales are none in the table: ann's peer scores 0
  sale(bob, 50, "2026-03-05T10:00:00+00:00");
  EXPECT_EQ(standout(ann, 50),
            R"(role_standout {"contribution_kind":"sales","peers_compared":1,"unit_label":"sales","value":50.0})");
  EXPECT_EQ(standout(bob, 50), "");
  // A technician is no peer of a cashier.
  sale(tom, 999, "2026-03-05T10:00:00+00:00");
  EXPECT_NE(standout(ann, 50).find("role_standout"), std::string::npos);
}

TEST_F(SignalDetectorsTest, ANewWarningRaisesOneAlertAndOneCoachMessage) {
  const auto ann = add_user("ann", "cashier");
  exception(ann, "no_show", "2026-03-02 09:00:00");
  auto r = record(ann);
  EXPECT_EQ(fired(r), R"(no_show {"no_show_count":1})");
  EXPECT_EQ(fired(r), R"(no_show {"no_show_count":1})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM behavior_signals"), 1);
  EXPECT_EQ(
      text("SELECT severity || '|' || deep_link_section || '|' || details_json FROM owner_alerts"),
      R"(high|signals|{"details":{"no_show_count":1},"period_end":"2026-03-31T23:59:59.999+00:00","period_start":"2026-03-01T00:00:00+00:00","signal_type":"no_show","user_id":)" +
          std::to_string(ann) + R"(,"weight":4})");
  EXPECT_EQ(text("SELECT title FROM employee_notifications"), "Missed shift on record");

  // A sliding window starting later in the same month: a new signal row, no new alert or message.
  r.period_start = "2026-03-02T00:00:00+00:00";
  EXPECT_EQ(fired(r), R"(no_show {"no_show_count":1})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM behavior_signals"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM owner_alerts"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notifications"), 1);

  // A switched-off kind neither runs nor stores.
  const auto bob = add_user("bob", "cashier");
  exception(bob, "no_show", "2026-03-02 09:00:00");
  EXPECT_EQ(fired(record(bob), {"no_show"}), "");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM behavior_signals WHERE user_id = " + std::to_string(bob)), 0);

  // A failed store ends the run with its text.
  exec("ALTER TABLE behavior_signals RENAME TO behavior_signals_gone");
  EXPECT_EQ(fired(record(bob)).rfind("ERR: Failed to persist behavior signal: ", 0), 0u);
}

}  // namespace
}  // namespace pos::test
