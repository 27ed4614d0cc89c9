// Owner alert delivery passes against a recording hand-over that can refuse.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "alert_test_support.hpp"
#include "staff/alert_delivery.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

class AlertDeliveryTest : public AlertCommandsTest {
 protected:
  void SetUp() override {
    AlertCommandsTest::SetUp();
    worker_ = add_user("Sara", "cashier");
    exec("INSERT INTO signal_delivery_prefs (signal_type, in_app, mobile) VALUES ('no_show', 1, 1), "
         "('void_rate_high', 1, 0)");
  }

  std::int64_t pass(std::chrono::system_clock::time_point at) {
    auto handled = staff::deliver_pending_owner_alerts(*db_, handover_.fn(), at);
    EXPECT_TRUE(handled) << handled.error().message;
    return handled.value_or(-1);
  }

  std::int64_t attempts(std::int64_t id) {
    return scalar_int("SELECT delivery_attempts FROM owner_alerts WHERE id = " + std::to_string(id));
  }

  std::int64_t worker_ = 0;
  RecordingHandOver handover_;
  // The alerts below are created one second before kPinnedNow.
  const std::string created_ = "2026-03-01 09:59:59";
};

TEST_F(AlertDeliveryTest, AnAcceptedHandOverDeliversOnceWithTitleAndBody) {
  const auto id = add_alert(worker_, "no_show", "high", created_, R"({"weight":3})");
  EXPECT_EQ(pass(kPinnedNow), 1);
  ASSERT_EQ(handover_.events.size(), 1u);
  EXPECT_EQ(handover_.events[0].type, "custom");
  EXPECT_EQ(handover_.events[0].title, "⚠️ no_show — Sara");
  EXPECT_EQ(handover_.events[0].body, "Signal no_show (weight 3)\nOpen the app for full details.");
  EXPECT_EQ(attempts(id), 1);
  EXPECT_NE(text("SELECT delivered_at FROM owner_alert_deliveries WHERE alert_id = " + std::to_string(id)), "NULL");
  // Delivered: never pushed again, however much later.
  EXPECT_EQ(pass(kPinnedNow + 1h), 0);
  EXPECT_EQ(handover_.events.size(), 1u);
  EXPECT_EQ(scalar_int("SELECT delivery_failed FROM owner_alerts"), 0);
}

TEST_F(AlertDeliveryTest, RefusalsRetryAfterPausesAndTheFourthGivesUp) {
  handover_.refusal = "notification service not started";
  const auto id = add_alert(worker_, "no_show", "high", created_);
  // Pauses after the last attempt: 5, 10 and 20 seconds.
  struct Step {
    std::chrono::seconds at;
    std::int64_t handled;
    std::int64_t attempts;
  };
  const Step steps[] = {{0s, 1, 1}, {4s, 0, 1}, {5s, 1, 2}, {14s, 0, 2}, {15s, 1, 3},
                        {34s, 0, 3}, {35s, 1, 4}, {300s, 0, 4}};
  for (const Step& step : steps) {
    EXPECT_EQ(pass(kPinnedNow + step.at), step.handled) << step.at.count();
    EXPECT_EQ(attempts(id), step.attempts) << step.at.count();
  }
  EXPECT_EQ(handover_.events.size(), 4u);
  EXPECT_EQ(scalar_int("SELECT delivery_failed FROM owner_alerts"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'alert.delivery_failed' AND user = 'system' "
                       "AND entity_type = 'owner_alert' AND entity_id = '" + std::to_string(id) +
                       "' AND severity = 'medium' AND entry_id LIKE 'audit-alertdeliv-%' "
                       "AND details = 'Mobile delivery exhausted retries for alert " + std::to_string(id) +
                       " (no_show)'"),
            1);

  // A refusal followed by an acceptance ends the retries without a failure.
  const auto second = add_alert(worker_, "no_show", "high", created_);
  EXPECT_EQ(pass(kPinnedNow + 400s), 1);
  handover_.refusal.reset();
  EXPECT_EQ(pass(kPinnedNow + 405s), 1);
  EXPECT_EQ(pass(kPinnedNow + 500s), 0);
  EXPECT_EQ(attempts(second), 2);
  EXPECT_EQ(scalar_int("SELECT delivery_failed FROM owner_alerts WHERE id = " + std::to_string(second)), 0);
}

TEST_F(AlertDeliveryTest, OnlyUndismissedHighAlertsWithMobileOnAreHandedOver) {
  const auto medium = add_alert(worker_, "no_show", "medium", created_);
  const auto capital = add_alert(worker_, "no_show", "High", created_);
  const auto mobile_off = add_alert(worker_, "void_rate_high", "high", created_);
  const auto no_pref = add_alert(worker_, "refund_rate_high", "high", created_);
  const auto dismissed = add_alert(worker_, "no_show", "high", created_);
  exec("UPDATE owner_alerts SET dismissed_at = CURRENT_TIMESTAMP WHERE id = " + std::to_string(dismissed));
  const auto read = add_alert(worker_, "no_show", "high", created_, R"({"weight":2.5})");
  exec("UPDATE owner_alerts SET read_at = CURRENT_TIMESTAMP WHERE id = " + std::to_string(read));
  exec("PRAGMA foreign_keys = OFF; INSERT INTO owner_alerts (user_id, signal_type, severity, details_json, created_at) "
       "VALUES (4242, 'no_show', 'high', 'not json', '2026-03-01 09:59:59'); PRAGMA foreign_keys = ON;");

  EXPECT_EQ(pass(kPinnedNow), 2);
  ASSERT_EQ(handover_.events.size(), 2u);
  EXPECT_EQ(handover_.events[0].body, "Signal no_show\nOpen the app for full details.");
  EXPECT_EQ(handover_.events[1].title, "⚠️ no_show — user #4242");
  EXPECT_EQ(handover_.events[1].body, "Signal no_show\nOpen the app for full details.");
  for (auto untouched : {medium, capital, mobile_off, no_pref, dismissed}) EXPECT_EQ(attempts(untouched), 0);
  EXPECT_EQ(attempts(read), 1);

  // Switching mobile on makes an old alert due like a new one.
  exec("UPDATE signal_delivery_prefs SET mobile = 1 WHERE signal_type = 'void_rate_high'");
  EXPECT_EQ(pass(kPinnedNow + 1h), 1);
  EXPECT_EQ(attempts(mobile_off), 1);
}

TEST_F(AlertDeliveryTest, APassHandlesTheTwentyFiveOldest) {
  for (int i = 0; i < 30; ++i) add_alert(worker_, "no_show", "high", "2026-03-01 09:00:" + fmt::format("{:02}", i));
  EXPECT_EQ(pass(kPinnedNow), 25);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM owner_alerts WHERE delivery_attempts = 0 AND created_at >= "
                       "'2026-03-01 09:00:25'"),
            5);
  EXPECT_EQ(pass(kPinnedNow), 5);
}

}  // namespace
}  // namespace pos::test
