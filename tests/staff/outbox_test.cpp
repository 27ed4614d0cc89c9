// The mobile summary outbox: queueing, push delivery with its retries and
// give-up, the pull command, the listing and the purge.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "alert_test_support.hpp"
#include "json/json.hpp"
#include "staff/mobile_outbox_delivery.hpp"
#include "staff/mobile_outbox_store.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

class OutboxTest : public AlertCommandsTest {
 protected:
  std::int64_t enqueue(const std::string& payload_id, const std::string& channel, const std::string& json = "{}") {
    auto id = staff::enqueue_mobile_summary(*db_, payload_id, json, channel);
    EXPECT_TRUE(id) << id.error().message;
    return id.value_or(-1);
  }
  std::int64_t pass(std::chrono::system_clock::time_point at) {
    auto handled = staff::run_mobile_delivery_pass(*db_, handover_.fn(), at);
    EXPECT_TRUE(handled) << handled.error().message;
    return handled.value_or(-1);
  }
  std::string column(const std::string& name, const std::string& payload_id) {
    return text("SELECT CAST(" + name + " AS TEXT) FROM mobile_outbox WHERE payload_id = '" + payload_id + "'");
  }
  RecordingHandOver handover_;
};

TEST_F(OutboxTest, PushMessageReadsTheKeyFiguresWithDefaults) {
  struct Case {
    std::string payload;
    std::string message;
  };
  const std::string seven_exceptions = [] {
    std::string list;
    for (int i = 1; i <= 7; ++i)
      list += fmt::format(R"({}{{"user_name":"u{}","kind":"late","magnitude_minutes":{}}})", i > 1 ? "," : "", i, i);
    return list;
  }();
  const Case cases[] = {
      {R"({"kpis":{"total_hours":7.5,"total_sales":1234.5,"avg_sales_per_hour":164.6,"open_exceptions":2},)"
       R"("exceptions_today":[{"user_name":"cashier2","kind":"late","magnitude_minutes":12}]})",
       "Hours: 7.5 • Sales: 1234.50 • SPH: 164.60 • Open exceptions: 2\n• cashier2 late (12m)\n(payload P)"},
      {"not json", "Hours: 0.0 • Sales: — • SPH: — • Open exceptions: 0\n(payload P)"},
      {R"({"kpis":{"total_hours":8,"total_sales":null,"avg_sales_per_hour":null,"open_exceptions":2.5},)"
       R"("exceptions_today":[{"kind":7}]})",
       "Hours: 8.0 • Sales: — • SPH: — • Open exceptions: 0\n• ? ? (0m)\n(payload P)"},
      {R"({"kpis":{},"exceptions_today":[)" + seven_exceptions + "]}",
       "Hours: 0.0 • Sales: — • SPH: — • Open exceptions: 0\n• u1 late (1m)\n• u2 late (2m)\n• u3 late (3m)\n"
       "• u4 late (4m)\n• u5 late (5m)\n(payload P)"},
  };
  for (const Case& c : cases) EXPECT_EQ(staff::mobile_summary_message(c.payload, "P"), c.message) << c.payload;
}

TEST_F(OutboxTest, TelegramRowsArePushedOnceAndRefusalsRetryUntilGivenUp) {
  const auto first = enqueue("tg", "telegram", "not json");
  EXPECT_EQ(enqueue("tg", "email", "{}"), first);  // the first row stays
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM mobile_outbox"), 1);
  EXPECT_EQ(column("channel", "tg"), "telegram");
  enqueue("pull-1", "pull");

  EXPECT_EQ(pass(kPinnedNow), 1);
  ASSERT_EQ(handover_.events.size(), 1u);
  EXPECT_EQ(handover_.events[0].title, "📊 Daily summary");
  EXPECT_EQ(handover_.events[0].body, "Hours: 0.0 • Sales: — • SPH: — • Open exceptions: 0\n(payload tg)");
  EXPECT_EQ(column("status", "tg"), "delivered");
  EXPECT_EQ(column("delivery_attempts", "tg"), "1");
  EXPECT_EQ(column("delivered_at", "tg"), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(column("last_error", "tg"), "NULL");
  EXPECT_EQ(pass(kPinnedNow + 1h), 0);  // the pull row is never touched
  EXPECT_EQ(column("status", "pull-1"), "pending");
  EXPECT_EQ(column("delivery_attempts", "pull-1"), "0");

  // Refused hand-overs and channels that cannot push fail with their texts.
  handover_.refusal = "notification service not started";
  enqueue("refused", "telegram");
  enqueue("mail", "email");
  enqueue("odd", "Telegram");
  const std::chrono::seconds offsets[] = {0s, 5s, 15s, 35s};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pass(kPinnedNow + 2h + offsets[i]), 3) << i;
    if (i < 3) {
      EXPECT_EQ(pass(kPinnedNow + 2h + offsets[i] + 4s), 0) << i;  // still pausing
    }
  }
  EXPECT_EQ(column("last_error", "refused"), "dispatch_refused: notification service not started");
  EXPECT_EQ(column("last_error", "mail"), "email_channel_not_configured");
  EXPECT_EQ(column("last_error", "odd"), "unknown_channel: Telegram");
  for (const char* id : {"refused", "mail", "odd"}) {
    EXPECT_EQ(column("status", id), "failed") << id;
    EXPECT_EQ(column("delivery_attempts", id), "4") << id;
    EXPECT_EQ(column("failed_at", id), column("last_attempt_at", id)) << id;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'mobile_summary.delivery_failed'"), 3);
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE entity_id = 'mail' AND entity_type = 'mobile_outbox' "
                 "AND user = 'system' AND severity = 'high' AND entry_id GLOB 'audit-mobsum-fail-*-[0-9a-f]*'"),
            R"({"attempts":4,"channel":"email","error":"email_channel_not_configured"})");
  EXPECT_EQ(pass(kPinnedNow + 3h), 0);
}

TEST_F(OutboxTest, PullHandsOutTheOldestWaitingRowOnce) {
  sign_in("owner", "admin");
  EXPECT_EQ(call_text("pull_mobile_summary"), "null");
  enqueue("second", "pull", R"({"n":2})");
  enqueue("first", "pull", R"({"n":1})");
  enqueue("broken", "pull", "not json");
  enqueue("push", "telegram");
  exec("UPDATE mobile_outbox SET created_at = '2026-03-01 08:00:00' WHERE payload_id = 'first';"
       "UPDATE mobile_outbox SET created_at = '2026-03-01 09:00:00' WHERE payload_id = 'second';"
       "UPDATE mobile_outbox SET created_at = '2026-03-01 09:30:00' WHERE payload_id IN ('broken', 'push');");
  EXPECT_EQ(call_text("pull_mobile_summary"), R"({"id":2,"payload":{"n":1},"payload_id":"first"})");
  EXPECT_EQ(call_text("pull_mobile_summary"), R"({"id":1,"payload":{"n":2},"payload_id":"second"})");
  EXPECT_EQ(call_text("pull_mobile_summary"), R"({"id":3,"payload":null,"payload_id":"broken"})");
  EXPECT_EQ(call_text("pull_mobile_summary"), "null");
  EXPECT_EQ(column("status", "first"), "delivered");
  EXPECT_EQ(column("fetched_at", "first"), column("delivered_at", "first"));
  EXPECT_EQ(column("status", "push"), "pending");

  const auto listed = json::parse_json_value_text(call_text("list_mobile_outbox"));
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->as_array().size(), 4u);
  EXPECT_EQ(listed->as_array()[0].get("payload_id")->as_string(), "push");  // newest first, then higher id
  EXPECT_EQ(listed->as_array()[0].get("payload_json"), nullptr);
  EXPECT_EQ(listed->as_array()[3].get("payload_id")->as_string(), "first");
  for (const char* limit : {"0", "-5"})
    EXPECT_EQ(json::parse_json_value_text(call_text("list_mobile_outbox", std::string(R"({"limit":)") + limit + "}"))
                  ->as_array()
                  .size(),
              1u);

  const auto waiter = sign_in("Omar", "waiter");
  (void)waiter;
  EXPECT_EQ(call_text("pull_mobile_summary"), "ERR: Permission denied: accounts.view_others");
  EXPECT_EQ(call_text("list_mobile_outbox"), "ERR: Permission denied: accounts.view_others");
}

TEST_F(OutboxTest, ListingCapsAtTwoHundredAndDefaultsToFifty) {
  sign_in("owner", "admin");
  {
    auto g = guard();
    for (int i = 0; i < 205; ++i)
      ASSERT_TRUE(db::conn_execute(*g, "INSERT INTO mobile_outbox (payload_id, payload_json, channel) VALUES (?1, '{}', 'pull')",
                                   {fmt::format("p{}", i)}));
  }
  auto size_of = [&](const std::string& body) {
    return json::parse_json_value_text(call_text("list_mobile_outbox", body))->as_array().size();
  };
  EXPECT_EQ(size_of("{}"), 50u);
  EXPECT_EQ(size_of(R"({"limit":null})"), 50u);
  EXPECT_EQ(size_of(R"({"limit":1000})"), 200u);
}

TEST_F(OutboxTest, PurgeRemovesFinishedRowsOlderThanTheWindowOnly) {
  enqueue("old-delivered", "telegram");
  enqueue("new-delivered", "telegram");
  enqueue("old-failed", "email");
  enqueue("old-pending", "email");
  enqueue("old-expired", "pull");
  enqueue("new-expired", "pull");
  exec("UPDATE mobile_outbox SET status = 'delivered', delivered_at = '2026-02-28T09:00:00+00:00' "
       "WHERE payload_id = 'old-delivered';"
       "UPDATE mobile_outbox SET status = 'delivered', delivered_at = '2026-02-28T11:00:00+00:00' "
       "WHERE payload_id = 'new-delivered';"
       "UPDATE mobile_outbox SET status = 'failed', failed_at = '2026-02-28T09:59:59+00:00' "
       "WHERE payload_id = 'old-failed';"
       "UPDATE mobile_outbox SET created_at = '2020-01-01 00:00:00' WHERE payload_id = 'old-pending';"
       // Queued late on the bound's day: later than the bound despite the
       // text form, so it stays.
       "UPDATE mobile_outbox SET status = 'expired', created_at = '2026-02-28 09:00:00' "
       "WHERE payload_id = 'old-expired';"
       "UPDATE mobile_outbox SET status = 'expired', created_at = '2026-02-28 23:00:00' "
       "WHERE payload_id = 'new-expired';");
  auto purged = staff::purge_mobile_outbox(*db_, 24, kPinnedNow);
  ASSERT_TRUE(purged) << purged.error().message;
  EXPECT_EQ(*purged, 3);
  EXPECT_EQ(text("SELECT group_concat(payload_id, ',') FROM (SELECT payload_id FROM mobile_outbox ORDER BY id)"),
            "new-delivered,old-pending,new-expired");
}

}  // namespace
}  // namespace pos::test
