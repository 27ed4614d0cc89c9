// One employee's figures, the whole team's, and the cashier ranking, through
// the command handler over a real store database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "performance_test_support.hpp"
#include "staff/performance_signals.hpp"

namespace pos::test {
namespace {

using ::testing::HasSubstr;
using staff::BehaviorSignal;

std::string id_text(std::int64_t id) { return std::to_string(id); }

// Installs a signal engine for one test and puts the first form back after.
class FakeSignals {
 public:
  explicit FakeSignals(staff::SignalEngine engine) { staff::set_signal_engine(std::move(engine)); }
  ~FakeSignals() { staff::set_signal_engine({}); }
};

BehaviorSignal signal(const staff::PerformanceRecord& r, const char* kind, std::int64_t polarity,
                      std::int64_t weight) {
  BehaviorSignal s;
  s.user_id = r.user_id;
  s.signal_type = kind;
  s.polarity = polarity;
  s.weight = weight;
  s.period_start = r.period_start;
  s.period_end = r.period_end;
  return s;
}

class PerformanceCommandsTest : public PerformanceTest {};

// Today is 2026-03-01 (a Sunday), 10:00 UTC.
TEST_F(PerformanceCommandsTest, SnapshotCountsTheDaysFiguresWhicheverFormTheTimeStampsHave) {
  const auto alice = sign_in("alice", "cashier");
  const auto paid = sale(alice.id, "2026-03-01 09:00:00", 100, "paid", 2, 5);  // the database's own form
  sale(alice.id, "2026-03-01T09:30:00+00:00", 50, std::nullopt, 1);          // no status counts as paid
  const auto refunded = sale(alice.id, "2026-03-01 08:00:00", 30, "refunded");
  voided_line(refunded);  // a voided line counts whatever its sale's status
  voided_line(paid);
  sale(alice.id, "2026-03-01 08:30:00", 20, "unpaid");
  sale(alice.id, "2026-02-28 23:59:59", 1000);  // yesterday: the previous window only
  sale(alice.id, "2026-03-02 00:00:00", 7);     // tomorrow
  shift(alice.id, "2026-03-01T08:00:00+00:00", 4);
  shift(alice.id, "2026-03-01T09:00:00+00:00", 2, "active");
  shift(alice.id, "2026-02-28T23:30:00+00:00", 3);
  target(alice.id, "daily", 100);

  const std::string record =
      R"({"user_id":)" + id_text(alice.id) +
      R"(,"user_name":"alice","role":"cashier","period_start":"2026-03-01T00:00:00+00:00",)"
      R"("period_end":"2026-03-01T23:59:59.999999999+00:00","sales_total":150.0,"sales_count":2,"items_sold":3,)"
      R"("average_ticket":75.0,"hours_worked":4.0,"sales_per_hour":37.5,"void_count":2,"refund_count":1,)"
      R"("discount_total":5.0,"target_progress":1.5,"target_progress_raw":1.5,"target_amount":100.0,)"
      R"("target_granularity":"daily","employee_score":2,"signals":[{"user_id":)" + id_text(alice.id) +
      R"(,"signal_type":"target_met","polarity":1,"weight":2,"period_start":"2026-03-01T00:00:00+00:00",)"
      R"("period_end":"2026-03-01T23:59:59.999999999+00:00","details":{"sales_total":150.0,"target_amount":100.0,)"
      R"("target_progress_raw":1.5}}],"contribution":{"kind":"sales",)"
      R"("value_total":150.0,"unit_count":2,"unit_label":"sales","units_per_hour":0.5,"value_per_hour":37.5,)"
      R"("value_is_meaningful":true},"previous_value_total":1000.0})";
  // Asking for oneself needs no permission; both spellings of a period agree.
  EXPECT_EQ(call_text("get_performance_snapshot", R"({"userId":)" + id_text(alice.id) + R"(,"period":"today"})"),
            record);
  EXPECT_EQ(call_text("get_performance_snapshot",
                      R"({"userId":)" + id_text(alice.id) + R"(,"period":{"kind":"today"}})"),
            record);

  // Weekly: the week holds yesterday's sale too; no weekly target row.
  const std::string week =
      call_text("get_performance_snapshot", R"({"userId":)" + id_text(alice.id) + R"(,"period":"this_week"})");
  EXPECT_THAT(week, HasSubstr(R"("sales_total":1150.0,"sales_count":3,)"));
  EXPECT_THAT(week, HasSubstr(R"("target_progress":null,"target_progress_raw":null,"target_amount":null,)"
                              R"("target_granularity":"weekly")"));
  EXPECT_THAT(week, HasSubstr(R"("hours_worked":7.0,)"));
  const std::string month =
      call_text("get_performance_snapshot", R"({"userId":)" + id_text(alice.id) + R"(,"period":"last_30_days"})");
  EXPECT_THAT(month, HasSubstr(R"("target_amount":null,"target_granularity":null)"));
}

// Stored times come in the database's form or as RFC 3339 with any offset;
// each is placed by the instant it names.
TEST_F(PerformanceCommandsTest, SalesArePlacedByTheirInstantWhateverTheirTextForm) {
  const auto alice = sign_in("alice", "cashier");
  const struct {
    const char* timestamp;
    double total;  // a power of two: the sum tells which rows counted
  } rows[] = {
      {"2026-01-31T23:30:00-01:00", 1},     // 1 February 00:30 UTC
      {"2026-02-01T00:30:00+01:00", 2},     // 31 January, outside
      {"2026-02-15 12:00:00", 4},
      {"2026-02-15T12:00:00.5+00:00", 8},
      {"2026-02-28T23:59:59Z", 16},
      {"2026-03-01T00:59:59+01:00", 32},    // 28 February 23:59:59 UTC
      {"2026-03-01 00:00:00", 64},          // outside
      {"2026-02-10 noon", 128},             // well inside: placed by its date alone
      {"2026-02-01 noon", 256},             // near an end without an instant: not placed
  };
  for (const auto& r : rows) sale(alice.id, r.timestamp, r.total);
  const std::string february = call_text(
      "get_performance_snapshot",
      R"({"userId":)" + id_text(alice.id) + R"(,"period":{"kind":"custom_range","start":"2026-02-01","end":"2026-02-28"}})");
  EXPECT_THAT(february, HasSubstr(R"("sales_total":189.0,"sales_count":6,)"));
}

TEST_F(PerformanceCommandsTest, SnapshotGuardsAndPeriodFailures) {
  const auto bob = add_user("bob", "cashier");
  const auto alice = sign_in("alice", "cashier");
  const std::string self = R"({"userId":)" + id_text(alice.id) + R"(,"period":)";
  const std::string other = R"({"userId":)" + id_text(bob) + R"(,"period":)";
  // The period is read after the guard: a bad one reports the refusal first.
  EXPECT_EQ(call_text("get_performance_snapshot", other + R"("nonsense"})"),
            "ERR: Permission denied: accounts.view_others");
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_EQ(call_text("get_performance_snapshot", self + R"("last30_days"})"),
            "ERR: Unknown period 'last30_days'. Use 'today', 'this_week', 'this_month', 'last_30_days', or a "
            "custom_range object");
  EXPECT_EQ(call_text("get_performance_snapshot",
                      self + R"({"kind":"custom_range","start":"2023-01-01","end":"2024-01-03"}})"),
            "ERR: custom_range span 367 days exceeds 366-day limit");
  EXPECT_THAT(call_text("get_performance_snapshot", R"({"userId":"1","period":"today"})"),
              HasSubstr("invalid args `userId` for command `get_performance_snapshot`"));

  grant(alice.id, "accounts.view_others");
  EXPECT_EQ(call_text("get_performance_snapshot", R"({"userId":99999,"period":"today"})"),
            "ERR: User 99999 not found");
  // An inactive user still has figures.
  const auto gone = add_user("gone", "cashier", false);
  EXPECT_THAT(call_text("get_performance_snapshot", R"({"userId":)" + id_text(gone) + R"(,"period":"today"})"),
              HasSubstr(R"("user_name":"gone")"));
}

TEST_F(PerformanceCommandsTest, TeamListsActiveUsersByNameWithTheirSignalsAndTargets) {
  const auto bob = add_user("Bob", "cashier");
  const auto alice = add_user("alice", "cashier");
  add_user("Zed", "cashier", false);
  const auto boss = sign_in("boss", "admin");
  sale(bob, "2026-03-01 09:00:00", 80);
  sale(alice, "2026-03-01 09:00:00", 40, "refunded");
  shift(alice, "2026-03-01T06:00:00+00:00", 2);
  target(bob, "daily", 0);  // no measure against a zero target
  target(alice, "daily", 50);
  target(bob, "weekly", 40);

  int disabled_loads = 0;
  staff::SignalEngine engine;
  engine.load_disabled_signal_kinds = [&](db::Database&) {
    ++disabled_loads;
    return staff::DisabledSignalKinds{"improving"};
  };
  engine.run_signal_detectors = [&](db::Database&, const staff::PerformanceRecord& r,
                                    const staff::DisabledSignalKinds& disabled)
      -> Result<std::vector<BehaviorSignal>> {
    EXPECT_EQ(disabled.count("improving"), 1u);
    if (r.user_id == alice) return fail("Failed to persist behavior signal: disk full");
    if (r.user_id == bob) return std::vector<BehaviorSignal>{signal(r, "no_show", -1, 4), signal(r, "top_seller", 1, 3)};
    return std::vector<BehaviorSignal>{};
  };
  FakeSignals fake(engine);

  const auto team = json::parse_json_value_text(call_text("get_team_performance", R"({"period":{"kind":"today"}})"));
  ASSERT_TRUE(team) << team.error().message;
  ASSERT_EQ(team->as_array().size(), 3u);
  EXPECT_EQ(disabled_loads, 1);  // once for the batch
  const json::Value& b = team->as_array()[0];
  const json::Value& a = team->as_array()[1];
  EXPECT_EQ(b.get("user_id")->get_i64(), bob);
  EXPECT_EQ(a.get("user_id")->get_i64(), alice);
  EXPECT_EQ(team->as_array()[2].get("user_id")->get_i64(), boss.id);
  EXPECT_EQ(b.get("employee_score")->get_i64(), -1);
  EXPECT_EQ(b.get("signals")->as_array().size(), 2u);
  EXPECT_TRUE(b.get("target_amount")->is_null());
  EXPECT_EQ(*b.get("target_granularity")->get_string(), "daily");
  EXPECT_EQ(b.get("sales_total")->get_f64(), 80.0);
  // A failed engine run leaves the record without signals.
  EXPECT_EQ(a.get("employee_score")->get_i64(), 0);
  EXPECT_TRUE(a.get("signals")->as_array().empty());
  EXPECT_EQ(a.get("refund_count")->get_i64(), 1);
  EXPECT_EQ(a.get("sales_count")->get_i64(), 0);
  EXPECT_TRUE(a.get("average_ticket")->is_null());
  EXPECT_EQ(a.get("hours_worked")->get_f64(), 2.0);
  EXPECT_EQ(a.get("target_progress")->get_f64(), 0.0);
  EXPECT_EQ(a.get("target_progress_raw")->get_f64(), 0.0);

  // The single-user record matches the team's line for the same user.
  const auto single = json::parse_json_value_text(
      call_text("get_performance_snapshot", R"({"userId":)" + id_text(bob) + R"(,"period":"today"})"));
  EXPECT_EQ(*single, b);

  const auto weekly = json::parse_json_value_text(
      call_text("get_team_performance", R"({"period":{"kind":"this_week"}})"));
  EXPECT_EQ(weekly->as_array()[0].get("target_progress")->get_f64(), 2.0);  // clamped
  EXPECT_EQ(weekly->as_array()[0].get("target_progress_raw")->get_f64(), 2.0);
  EXPECT_THAT(call_text("get_team_performance", R"({"period":"today"})"),
              HasSubstr("invalid args `period` for command `get_team_performance`"));
  EXPECT_EQ(call_text("get_team_performance",
                      R"({"period":{"kind":"custom_range","start":"2025-03-05","end":"2025-03-04"}})"),
            "ERR: custom_range start (2025-03-05) is later than end (2025-03-04)");
  sign_in("carol", "cashier");
  EXPECT_EQ(call_text("get_team_performance", R"({"period":{"kind":"today"}})"),
            "ERR: Permission denied: accounts.view_others");
}

TEST_F(PerformanceCommandsTest, RankingCoversAllTimeOrTheLastDaysAndShowsOthersOnlyToViewers) {
  const auto bob = add_user("bob", "cashier");
  const auto alice = sign_in("alice", "cashier");
  add_user("idle", "cashier");
  exec("INSERT INTO sales (device_id, total_amount, items_count, cashier_id, timestamp, payment_status) VALUES "
       "('t', 500, 5, " + id_text(bob) + ", datetime('now', '-40 days'), 'paid'),"
       "('t', 30, 1, " + id_text(bob) + ", datetime('now', '-1 days'), 'paid'),"
       "('t', 100, 2, " + id_text(alice.id) + ", datetime('now', '-2 days'), 'paid'),"
       "('t', 60, 1, " + id_text(alice.id) + ", datetime('now', '-3 days'), 'paid'),"
       "('t', 999, 1, " + id_text(alice.id) + ", datetime('now', '-3 days'), NULL)");
  // Without "accounts.view_others" only one's own line comes back.
  const auto own = json::parse_json_value_text(call_text("get_user_performance", "{}")).value();
  ASSERT_EQ(own.as_array().size(), 1u);
  EXPECT_EQ(own.as_array()[0].get("user_id")->get_i64(), alice.id);
  EXPECT_EQ(own.as_array()[0].get("total_revenue")->get_f64(), 160.0);  // a NULL status is not paid here

  grant(alice.id, "accounts.view_others");
  const auto all = call_text("get_user_performance", "{}");
  EXPECT_EQ(all, call_text("get_user_performance", R"({"days":null})"));
  const auto lines = json::parse_json_value_text(all).value();
  ASSERT_EQ(lines.as_array().size(), 3u);
  EXPECT_EQ(lines.as_array()[0].get("user_id")->get_i64(), bob);
  EXPECT_EQ(lines.as_array()[0].get("largest_sale")->get_f64(), 500.0);
  EXPECT_EQ(lines.as_array()[1].get("avg_sale_value")->get_f64(), 80.0);
  EXPECT_THAT(all, HasSubstr(R"("user_name":"idle","role":"cashier","total_sales":0,"total_revenue":0.0,)"
                             R"("total_items_sold":0,"avg_sale_value":0.0,"largest_sale":0.0,)"
                             R"("first_sale_date":null,"last_sale_date":null})"));

  const auto recent = json::parse_json_value_text(call_text("get_user_performance", R"({"days":30})")).value();
  EXPECT_EQ(recent.as_array()[0].get("user_id")->get_i64(), alice.id);
  EXPECT_EQ(recent.as_array()[1].get("total_revenue")->get_f64(), 30.0);
  session_.clear();
  EXPECT_EQ(call_text("get_user_performance", "{}"), "ERR: Authentication required");
}

}  // namespace
}  // namespace pos::test
