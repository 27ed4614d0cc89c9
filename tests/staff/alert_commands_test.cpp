// The owner alert queue and the daily alert budget, through the command
// handler on a real store file.
#include <gtest/gtest.h>

#include "alert_test_support.hpp"
#include "json/json.hpp"
#include "staff/alert_budget.hpp"

namespace pos::test {
namespace {

class OwnerAlertTest : public AlertCommandsTest {};

TEST_F(OwnerAlertTest, ListsNewestFirstWithFiltersAndLimits) {
  sign_in("owner", "admin");
  const auto worker = add_user("Sara", "cashier");
  const auto a = add_alert(worker, "no_show", "high", "2025-02-28 23:59:59");
  const auto b = add_alert(worker, "late_streak_3", "medium", "2025-03-01 00:00:00", "not json");
  const auto c = add_alert(worker, "void_rate_high", "high", "2025-03-01 00:00:00");
  exec("UPDATE owner_alerts SET delivery_failed = 7 WHERE id = " + std::to_string(a));

  const std::string all = call_text("list_owner_alerts");
  // Same second: the higher id first; stored texts come back unparsed.
  EXPECT_LT(all.find("\"id\":" + std::to_string(c)), all.find("\"id\":" + std::to_string(b)));
  EXPECT_LT(all.find("\"id\":" + std::to_string(b)), all.find("\"id\":" + std::to_string(a)));
  EXPECT_NE(all.find(R"("details_json":"not json")"), std::string::npos);
  EXPECT_NE(all.find(R"("delivery_failed":true)"), std::string::npos);
  EXPECT_NE(all.find(R"("read_at":null)"), std::string::npos);

  // A date-only bound takes the whole day, since the stored form sorts after it.
  auto since = json::parse_json_value_text(call_text("list_owner_alerts", R"({"sinceIso":"2025-03-01"})"));
  ASSERT_TRUE(since);
  EXPECT_EQ(since->as_array().size(), 2u);
  EXPECT_EQ(call_text("list_owner_alerts", R"({"limit":0})"), "[]");
  EXPECT_EQ(json::parse_json_value_text(call_text("list_owner_alerts", R"({"limit":-1})"))->as_array().size(), 3u);
  EXPECT_EQ(json::parse_json_value_text(call_text("list_owner_alerts", R"({"limit":1})"))->as_array().size(), 1u);

  EXPECT_EQ(call_text("mark_alert_read", R"({"alertId":)" + std::to_string(b) + "}"), "null");
  const auto unread = json::parse_json_value_text(call_text("list_owner_alerts", R"({"unreadOnly":true})"));
  EXPECT_EQ(unread->as_array().size(), 2u);
  EXPECT_EQ(call_text("count_unread_owner_alerts"), "2");
}

TEST_F(OwnerAlertTest, ReadAndDismissHappenOnceAndDismissalIsAudited) {
  sign_in("owner", "admin");
  const auto worker = add_user("Sara", "cashier");
  const auto id = add_alert(worker, "no_show", "high", "2025-03-01 08:00:00");
  const std::string body = R"({"alertId":)" + std::to_string(id) + "}";

  exec("UPDATE owner_alerts SET read_at = '2025-03-01 09:00:00' WHERE id = " + std::to_string(id));
  EXPECT_EQ(call_text("mark_alert_read", body), "null");
  EXPECT_EQ(text("SELECT read_at FROM owner_alerts"), "2025-03-01 09:00:00");  // the first read is kept

  EXPECT_EQ(call_text("dismiss_alert", body), "null");
  EXPECT_EQ(call_text("dismiss_alert", body), "null");
  EXPECT_EQ(text("SELECT read_at FROM owner_alerts"), "2025-03-01 09:00:00");
  EXPECT_NE(text("SELECT dismissed_at FROM owner_alerts"), "NULL");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'alert.dismissed' AND user = 'owner' "
                       "AND entity_type = 'owner_alert' AND entity_id = '" + std::to_string(id) +
                       "' AND details = 'Dismissed alert " + std::to_string(id) + "' AND severity = 'low'"),
            1);

  // An unread alert dismissed directly is read at the same instant.
  const auto other = add_alert(worker, "no_show", "high", "2025-03-01 08:00:00");
  EXPECT_EQ(call_text("count_unread_owner_alerts"), "1");
  EXPECT_EQ(call_text("dismiss_alert", R"({"alertId":)" + std::to_string(other) + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT read_at = dismissed_at FROM owner_alerts WHERE id = " + std::to_string(other)), 1);
  EXPECT_EQ(call_text("count_unread_owner_alerts"), "0");

  // Unknown ids are refused and change nothing; repeats above stay null.
  EXPECT_EQ(call_text("dismiss_alert", R"({"alertId":999})"), "ERR: Alert not found");
  EXPECT_EQ(call_text("mark_alert_read", R"({"alertId":999})"), "ERR: Alert not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'alert.dismissed'"), 2);

  // Deleting the employee takes the alerts along.
  exec("DELETE FROM users WHERE id = " + std::to_string(worker));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM owner_alerts"), 0);
}

TEST_F(OwnerAlertTest, GuardsComeAfterTheArguments) {
  const auto waiter = sign_in("Omar", "waiter");
  EXPECT_EQ(call_text("list_owner_alerts"), "ERR: Permission denied: alerts.view");
  EXPECT_EQ(call_text("dismiss_alert", R"({"alertId":1})"), "ERR: Permission denied: alerts.dismiss");
  EXPECT_EQ(call_text("set_alert_budget", R"({"value":5})"), "ERR: Permission denied: settings.general");
  EXPECT_EQ(call_text("get_alert_budget"), "3");  // any signed-in user
  const std::string missing = call_text("dismiss_alert");
  EXPECT_NE(missing.find("alertId"), std::string::npos) << missing;
  set_override(waiter.id, "alerts.view", true);
  EXPECT_EQ(call_text("count_unread_owner_alerts"), "0");
  session_.clear();
  EXPECT_EQ(call_text("get_alert_budget"), "ERR: Authentication required");
}

TEST_F(OwnerAlertTest, BudgetSettingReadsClampedAndWritesInRange) {
  sign_in("owner", "admin");
  struct Case {
    const char* stored;
    const char* budget;
  };
  const Case cases[] = {{"0", "1"}, {"-4", "1"}, {"25", "10"}, {"+7", "7"}, {"abc", "3"},
                        {" 5", "3"}, {"", "3"},   {"5.0", "3"}, {"99999999999999999999", "3"}};
  for (const Case& c : cases) {
    exec(std::string("INSERT OR REPLACE INTO settings (key, value) VALUES ('alert_daily_budget', '") + c.stored +
         "')");
    EXPECT_EQ(call_text("get_alert_budget"), c.budget) << '"' << c.stored << '"';
  }
  for (const char* refused : {"0", "11"}) {
    EXPECT_EQ(call_text("set_alert_budget", std::string(R"({"value":)") + refused + "}"),
              "ERR: The daily alert budget must be between 1 and 10");
  }
  EXPECT_EQ(call_text("set_alert_budget", R"({"value":10})"), "10");
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'alert_daily_budget'"), "10");
}

class AlertRankingTest : public AlertCommandsTest {
 protected:
  // kPinnedNow is 2026-03-01 10:00:00 UTC.
  std::vector<staff::RankedAlert> rank() {
    auto ranked = staff::rank_alerts_under_budget(*db_, kPinnedNow);
    EXPECT_TRUE(ranked) << ranked.error().message;
    return ranked.value_or(std::vector<staff::RankedAlert>{});
  }
};

TEST_F(AlertRankingTest, FirstOccurrencesOfHighSeverityComeFirst) {
  const auto sara = add_user("Sara", "cashier");
  const auto omar = add_user("Omar", "waiter");
  exec("INSERT INTO settings (key, value) VALUES ('alert_daily_budget', '10')");
  add_alert(sara, "no_show", "high", "2026-03-01 09:00:00");
  add_alert(sara, "late_streak_3", "medium", "2026-03-01 08:00:00");
  add_alert(omar, "large_discount_applied", "low", "2026-03-01 07:00:00");
  add_alert(omar, "void_rate_high", "High", "2026-03-01 06:00:00");  // not "high": weighs 1
  // A repeat: one earlier alert of the same user and type, dismissed, 10 days ago.
  const auto repeat = add_alert(omar, "refund_rate_high", "high", "2026-03-01 05:00:00");
  const auto earlier = add_alert(omar, "refund_rate_high", "high", "2026-02-19 10:00:00");
  exec("UPDATE owner_alerts SET dismissed_at = '2026-02-20 00:00:00' WHERE id = " + std::to_string(earlier));
  add_alert(omar, "refund_rate_high", "high", "2026-01-29 10:00:00");  // 31 days ago: not counted
  // Never candidates: read, or older than a day.
  const auto read = add_alert(sara, "no_show", "high", "2026-03-01 09:30:00");
  exec("UPDATE owner_alerts SET read_at = '2026-03-01 09:31:00' WHERE id = " + std::to_string(read));
  add_alert(sara, "void_rate_high", "high", "2026-02-28 09:00:00");

  const auto ranked = rank();
  ASSERT_EQ(ranked.size(), 5u);
  EXPECT_EQ(ranked[0].signal_type, "no_show");
  EXPECT_DOUBLE_EQ(ranked[0].priority, 3.0);  // "no_show" of Sara is seen once more (the read one)
  EXPECT_EQ(ranked[0].rationale, "Seen 1 time(s) in the last 30 days");
  // Equal priorities: the later created_at first.
  EXPECT_EQ(ranked[1].signal_type, "late_streak_3");
  EXPECT_DOUBLE_EQ(ranked[1].priority, 3.0);
  EXPECT_EQ(ranked[1].rationale, "First time for this person");
  EXPECT_EQ(ranked[2].id, repeat);
  EXPECT_DOUBLE_EQ(ranked[2].priority, 3.0);
  EXPECT_EQ(ranked[3].signal_type, "large_discount_applied");
  EXPECT_DOUBLE_EQ(ranked[3].priority, 1.5);
  EXPECT_EQ(ranked[4].severity, "High");
  EXPECT_DOUBLE_EQ(ranked[4].priority, 1.5);
  EXPECT_EQ(ranked[4].user_name, "Omar");
  EXPECT_EQ(json::to_text(ranked[3]),
            R"({"id":3,"user_id":)" + std::to_string(omar) +
                R"(,"user_name":"Omar","signal_type":"large_discount_applied","severity":"low",)"
                R"("created_at":"2026-03-01 07:00:00","priority":1.5,"rationale":"First time for this person"})");
}

TEST_F(AlertRankingTest, BudgetCutsTheListAndSameDayRepeatsCountEachOther) {
  const auto sara = add_user("Sara", "cashier");
  EXPECT_TRUE(rank().empty());
  add_alert(sara, "no_show", "high", "2026-03-01 09:00:00");
  add_alert(sara, "no_show", "high", "2026-03-01 09:10:00");
  for (int i = 0; i < 3; ++i) add_alert(sara, "late_streak_3", "low", "2026-03-01 0" + std::to_string(i) + ":00:00");
  const auto ranked = rank();  // budget 3
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked[0].created_at, "2026-03-01 09:10:00");
  EXPECT_DOUBLE_EQ(ranked[0].priority, 3.0);
  EXPECT_DOUBLE_EQ(ranked[1].priority, 3.0);
  EXPECT_EQ(ranked[1].rationale, "Seen 1 time(s) in the last 30 days");
  EXPECT_EQ(ranked[2].rationale, "Seen 2 time(s) in the last 30 days");

  // A missing user reads as "Unknown" (the row survives without its user
  // only while foreign keys are off).
  exec("PRAGMA foreign_keys = OFF; INSERT INTO owner_alerts (user_id, signal_type, severity, created_at) "
       "VALUES (4242, 'no_show', 'high', '2026-03-01 09:59:00'); PRAGMA foreign_keys = ON;");
  EXPECT_EQ(rank()[0].user_name, "Unknown");
}

}  // namespace
}  // namespace pos::test
