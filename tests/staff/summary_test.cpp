// The owner's mobile summary: figures of the day, recent exceptions, the best
// and weakest three, amounts under the minimum withheld, queued for delivery.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "performance_test_support.hpp"
#include "staff/mobile_summary.hpp"
#include "staff/performance_signals.hpp"

namespace pos::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class SummaryTest : public PerformanceTest {
 protected:
  void TearDown() override {
    staff::set_signal_engine({});
    staff::set_mobile_summary_enqueue({});
    PerformanceTest::TearDown();
  }
  // Every record scores what `scores` says for its user.
  void scores(std::map<std::int64_t, std::int64_t> by_user) {
    staff::SignalEngine engine;
    engine.run_signal_detectors = [by_user](db::Database&, const staff::PerformanceRecord& r,
                                            const staff::DisabledSignalKinds&)
        -> Result<std::vector<staff::BehaviorSignal>> {
      std::vector<staff::BehaviorSignal> out;
      if (auto s = by_user.find(r.user_id); s != by_user.end()) {
        staff::BehaviorSignal sig;
        sig.user_id = r.user_id;
        sig.signal_type = "top_seller";
        sig.polarity = s->second < 0 ? -1 : 1;
        sig.weight = s->second < 0 ? -s->second : s->second;
        out.push_back(sig);
      }
      return out;
    };
    staff::set_signal_engine(engine);
  }
  void setting(const std::string& key, const std::string& value) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, value}));
  }
  void exception(std::int64_t user, const std::string& kind, const std::string& recorded_at,
                 const char* dismissed_at = nullptr) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO shift_exceptions (user_id, kind, magnitude_minutes, recorded_at, "
                                 "dismissed_at) VALUES (?1, ?2, 12, ?3, ?4)",
                                 {user, kind, recorded_at, dismissed_at ? db::Param(dismissed_at) : db::Param(nullptr)}));
  }
  std::vector<std::int64_t> ids(const json::Value& list) {
    std::vector<std::int64_t> out;
    for (const auto& e : list.as_array()) out.push_back(*e.get("user_id")->get_i64());
    return out;
  }
};

TEST_F(SummaryTest, RanksByScoreThenIdAndWithholdsSmallAmounts) {
  const auto owner = sign_in("owner", "admin");
  const auto u1 = add_user("u1", "cashier");
  const auto u2 = add_user("u2", "cashier");
  const auto u3 = add_user("u3", "cashier");
  const auto gone = add_user("gone", "cashier", false);
  // owner 90, u1 70, u2 50, u3 70: equal scores go to the lower id first.
  scores({{owner.id, 90}, {u1, 70}, {u2, 50}, {u3, 70}});
  sale(u1, "2026-03-01 09:00:00", 499.99);
  sale(u2, "2026-03-01 09:00:00", 600);
  shift(u1, "2026-03-01T06:00:00+00:00", 2);
  shift(u2, "2026-03-01T06:00:00+00:00", 3);
  setting("mobile_min_amount", "500");
  exception(u1, "late", "2026-02-28 11:00:00");                     // 23 hours ago
  exception(u2, "no_show", "2026-02-28 09:00:00");                  // 25 hours ago
  exception(u2, "early_leave", "2026-03-01 08:00:00", "2026-03-01 09:00:00");  // dismissed
  exception(gone, "overtime", "2026-03-01 07:00:00");

  const std::string answer = call_text("get_mobile_summary");
  const auto summary = json::parse_json_value_text(answer);
  ASSERT_TRUE(summary) << answer;
  EXPECT_THAT(*summary->get("payload_id")->get_string(), MatchesRegex("mobsum-1772359200250-[0-9a-f]{8}"));
  EXPECT_THAT(answer, HasSubstr(R"("generated_at":"2026-03-01T10:00:00.250+00:00","period":"today",)"
                                R"("mobile_min_amount":500.0,"kpis":{"total_hours":5.0,"total_sales":1099.99,)"));
  EXPECT_EQ(summary->get("kpis")->get("avg_sales_per_hour")->get_f64(), 1099.99 / 5.0);
  EXPECT_EQ(summary->get("kpis")->get("open_exceptions")->get_i64(), 2);
  EXPECT_EQ(summary->get("active_user_count")->get_i64(), 4);
  EXPECT_EQ(ids(*summary->get("top_3")), (std::vector<std::int64_t>{owner.id, u1, u3}));
  EXPECT_EQ(ids(*summary->get("bottom_3")), (std::vector<std::int64_t>{u2, u3, u1}));
  // Under the minimum the amount is withheld, the person stays.
  EXPECT_THAT(answer, HasSubstr(R"({"user_id":)" + std::to_string(u1) +
                                R"(,"user_name":"u1","employee_score":70,"sales_total":null,"hours_worked":2.0})"));
  EXPECT_THAT(answer, HasSubstr(R"("sales_total":600.0,"hours_worked":3.0})"));
  EXPECT_THAT(answer, HasSubstr(R"("exceptions_today":[{"kind":"overtime","user_id":)" + std::to_string(gone) +
                                R"(,"user_name":"user #)" + std::to_string(gone) +
                                R"(","magnitude_minutes":12,"recorded_at":"2026-03-01 07:00:00"},)"
                                R"({"kind":"late","user_id":)" + std::to_string(u1) +
                                R"(,"user_name":"u1","magnitude_minutes":12,"recorded_at":"2026-02-28 11:00:00"}])"));

  // The same document is queued, on the default channel; each call is a new one.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM mobile_outbox WHERE channel = 'pull' AND status = 'pending'"), 1);
  {
    auto g = guard();
    EXPECT_EQ(db::query_row(*g, "SELECT payload_json FROM mobile_outbox", {},
                            [](const db::Row& r) { return r.get_text(0); })
                  .value(),
              answer);
  }
  setting("mobile_owner_visibility_channel", "");
  EXPECT_NE(call_text("get_mobile_summary"), answer);
  EXPECT_EQ(scalar_int("SELECT COUNT(DISTINCT payload_id) FROM mobile_outbox"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM mobile_outbox WHERE channel = ''"), 1);

  // The whole sum under the minimum withholds the total, not the rate.
  setting("mobile_min_amount", "5000");
  const auto high = json::parse_json_value_text(call_text("get_mobile_summary")).value();
  EXPECT_TRUE(high.get("kpis")->get("total_sales")->is_null());
  EXPECT_FALSE(high.get("kpis")->get("avg_sales_per_hour")->is_null());
}

TEST_F(SummaryTest, MinimumSettingRangeQueueFailuresAndAnEmptyTeam) {
  const auto owner = sign_in("owner", "admin");
  const struct {
    const char* value;
    std::string expected;  // the failure, or the minimum applied
  } cases[] = {
      {"-1", "ERR: mobile_min_amount -1 is outside the [0.00, 999999.99] range"},
      {"1000000", "ERR: mobile_min_amount 1000000 is outside the [0.00, 999999.99] range"},
      {"999999.99", R"("mobile_min_amount":999999.99,)"},
      {"abc", R"("mobile_min_amount":0.0,)"},
      {"+2.5", R"("mobile_min_amount":2.5,)"},
  };
  for (const auto& c : cases) {
    setting("mobile_min_amount", c.value);
    const std::string got = call_text("get_mobile_summary");
    if (c.expected.starts_with("ERR")) {
      EXPECT_EQ(got, c.expected) << c.value;
    } else {
      EXPECT_THAT(got, HasSubstr(c.expected)) << c.value;
    }
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM mobile_outbox"), 3);

  // Nobody active (the session keeps its copy): empty lists, zero totals.
  exec("UPDATE users SET active = 0 WHERE id = " + std::to_string(owner.id));
  setting("mobile_min_amount", "0");
  EXPECT_THAT(call_text("get_mobile_summary"),
              HasSubstr(R"("kpis":{"total_hours":0.0,"total_sales":0.0,"avg_sales_per_hour":null,)"
                        R"("open_exceptions":0},"exceptions_today":[],"top_3":[],"bottom_3":[],)"
                        R"("active_user_count":0})"));

  staff::set_mobile_summary_enqueue([](db::Database&, std::string_view, std::string_view, std::string_view)
                                        -> Result<void> { return fail("outbox is full"); });
  EXPECT_EQ(call_text("get_mobile_summary"), "ERR: enqueue: outbox is full");

  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("get_mobile_summary"), "ERR: Permission denied: accounts.view_others");
}

}  // namespace
}  // namespace pos::test
