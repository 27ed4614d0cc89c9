#include <string>

#include <gtest/gtest.h>

#include "db/settings.hpp"
#include "notifications/bot_loop_fixture.hpp"
#include "notifications/poll_loop.hpp"

namespace pos::test {
namespace {

using notifications::BotEntry;

class PollLoop : public BotLoopTest {
 protected:
  std::optional<std::string> cursor_setting(std::string_view bot = kShopBot) {
    auto stored = db::read_setting(*db_, "notif_bot_cursor:" + std::string(bot));
    return stored ? *stored : std::nullopt;
  }

  static json::Value text_update(std::int64_t id, std::int64_t chat, const std::string& text) {
    auto parsed = json::parse_json_value_text(R"({"update_id":)" + std::to_string(id) +
                                             R"(,"message":{"message_id":1,"chat":{"id":)" + std::to_string(chat) +
                                             R"(,"type":"private"},"text":")" + text + R"("}})");
    EXPECT_TRUE(parsed);
    return *parsed;
  }
};

TEST_F(PollLoop, CursorSettingIsReadStrictly) {
  struct Case {
    const char* stored;
    std::int64_t cursor;
  };
  const Case cases[] = {{"+42", 42}, {"42", 42}, {"-3", -3}, {" 42", 0}, {"42x", 0}, {"", 0}, {"4.2", 0},
                        {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(db::write_setting(*db_, "notif_bot_cursor:shop_bot", c.stored));
    EXPECT_EQ(notifications::read_bot_cursor(*db_, kShopBot), c.cursor) << c.stored;
  }
  ASSERT_TRUE(db::write_setting(*db_, "notif_bot_cursor:other_bot", "9"));
  EXPECT_EQ(notifications::read_bot_cursor(*db_, "missing_bot"), 0);
}

TEST_F(PollLoop, BotSetHoldsOnlyBotsWithPendingOrPairedChats) {
  const auto first = add_channel({.label = "A", .chat = "500"});
  const auto second = add_channel({.label = "B", .chat = "500", .role = "manager"});
  add_channel({.label = "C", .status = "active", .chat = std::nullopt});
  const auto pending = add_channel({.label = "P", .status = "pending_verification", .chat = std::nullopt});
  add_channel({.label = "D", .bot = "idle_bot", .token = "222222:BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
               .status = "disabled"});
  add_channel({.label = "E", .bot = "idle_bot", .token = "222222:BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
               .status = "errored"});
  add_channel({.label = "F", .bot = "fresh_bot", .token = "333333:CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC",
               .status = "pending_verification", .chat = std::nullopt});
  ASSERT_TRUE(db::write_setting(*db_, "notif_bot_cursor:shop_bot", "+41"));

  auto bots = notifications::collect_active_bots(*db_, key_);
  ASSERT_TRUE(bots) << bots.error().message;
  EXPECT_EQ(bots->size(), 2u);
  EXPECT_FALSE(bots->contains("idle_bot"));
  const BotEntry& shop = bots->at("shop_bot");
  EXPECT_EQ(shop.token, kShopToken);
  EXPECT_EQ(shop.active_chats, (std::vector<std::string>{"500", "500"}));
  ASSERT_EQ(shop.chat_channels.size(), 1u);
  EXPECT_EQ(shop.chat_channels.at("500").id, second);
  EXPECT_NE(second, first);
  ASSERT_EQ(shop.pending_channels.size(), 1u);
  EXPECT_EQ(shop.pending_channels[0].id, pending);
  EXPECT_EQ(shop.cursor, 41);
  EXPECT_TRUE(bots->at("fresh_bot").active_chats.empty());
  EXPECT_EQ(bots->at("fresh_bot").cursor, 0);
}

TEST_F(PollLoop, BotWhoseTokenCannotBeOpenedIsLeftOut) {
  add_channel({});
  add_channel({.label = "B", .bot = "broken_bot", .token = "222222:BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"});
  exec("UPDATE notification_channels SET encrypted_token = 'AQ==' WHERE bot_username = 'broken_bot'");
  auto bots = notifications::collect_active_bots(*db_, key_);
  ASSERT_TRUE(bots);
  EXPECT_TRUE(bots->contains("shop_bot"));
  EXPECT_FALSE(bots->contains("broken_bot"));
}

TEST_F(PollLoop, CursorMovesPastTheHighestUpdateAfterAllAreHandled) {
  add_channel({});
  api_.add_bot(std::string(kShopToken), 1, std::string(kShopBot));
  for (std::int64_t id : {5, 7, 6}) api_.push_update(std::string(kShopToken), text_update(id, 500, "/help"));
  // An update with neither a message nor a button press, and one that does
  // not read at all: both still move the cursor.
  api_.push_update(std::string(kShopToken), *json::parse_json_value_text(R"({"update_id":8})"));
  api_.push_update(std::string(kShopToken),
                   *json::parse_json_value_text(R"({"update_id":9,"message":{"chat":"not a chat"}})"));

  notifications::poll_bot(ctx(), bot());
  EXPECT_EQ(cursor_setting(), "9");
  EXPECT_EQ(api_.requests("sendMessage").size(), 3u);

  const auto polls = api_.requests("getUpdates");
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(json::to_text(*polls[0].json),
            R"({"allowed_updates":["message","callback_query"],"limit":100,"offset":1,"timeout":0})");

  api_.clear_requests();
  notifications::poll_bot(ctx(), bot());
  const auto next = api_.requests("getUpdates");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(json::to_text(*next[0].json->get("offset")), "10");
  EXPECT_TRUE(api_.requests("sendMessage").empty());
}

TEST_F(PollLoop, FailedOrEmptyPollLeavesTheCursor) {
  add_channel({});
  api_.add_bot(std::string(kShopToken), 1, std::string(kShopBot));
  notifications::poll_bot(ctx(), bot());
  EXPECT_EQ(cursor_setting(), std::nullopt);

  ASSERT_TRUE(db::write_setting(*db_, "notif_bot_cursor:shop_bot", "12"));
  api_.push_update(std::string(kShopToken), text_update(13, 500, "/help"));
  for (int code : {409, 429}) {
    api_.script_error("getUpdates", code, code, "Conflict or too many requests", 30);
    notifications::poll_bot(ctx(), bot());
    EXPECT_EQ(cursor_setting(), "12") << code;
  }
  api_.script("getUpdates", {200, "not json"});
  notifications::poll_bot(ctx(), bot());
  EXPECT_EQ(cursor_setting(), "12");
  EXPECT_TRUE(api_.requests("sendMessage").empty());

  notifications::poll_bot(ctx(), bot());
  EXPECT_EQ(cursor_setting(), "13");
}

TEST_F(PollLoop, PassPollsEveryBotOnceAndSkipsIdleOnes) {
  add_channel({});
  add_channel({.label = "D", .bot = "idle_bot", .token = "222222:BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
               .status = "disabled"});
  notifications::run_poll_pass(ctx(), key_);
  const auto polls = api_.requests("getUpdates");
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(polls[0].token, kShopToken);
}

TEST_F(PollLoop, CleanupRemovesOnlyChannelsPendingMoreThanADay) {
  const auto old_pending = add_channel({.label = "old", .status = "pending_verification", .chat = std::nullopt});
  const auto young_pending = add_channel({.label = "young", .status = "pending_verification", .chat = std::nullopt});
  const auto old_active = add_channel({.label = "active"});
  exec("UPDATE notification_channels SET created_at = datetime('now', '-25 hours') WHERE id IN (" +
       std::to_string(old_pending) + "," + std::to_string(old_active) + ")");
  exec("UPDATE notification_channels SET created_at = datetime('now', '-23 hours') WHERE id = " +
       std::to_string(young_pending));
  exec("DELETE FROM notification_channel_invites");
  notifications::cleanup_stale_pending(*db_);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels WHERE id = " + std::to_string(old_pending)), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels"), 2);
}

TEST_F(PollLoop, LoopCleansUpAtStartAndStopsWhenAsked) {
  const auto old_pending = add_channel({.label = "old", .status = "pending_verification", .chat = std::nullopt});
  exec("UPDATE notification_channels SET created_at = datetime('now', '-25 hours') WHERE id = " +
       std::to_string(old_pending));
  exec("DELETE FROM notification_channel_invites");
  add_channel({});
  const auto context = ctx();
  std::jthread loop([&](std::stop_token stop) {
    notifications::poll_telegram_updates(stop, context, key_,
                                         {std::chrono::milliseconds(10), std::chrono::milliseconds(10), 900});
  });
  EXPECT_TRUE(api_.wait_for_requests("getUpdates", 3));
  loop.request_stop();
  loop.join();
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels"), 1);
}

}  // namespace
}  // namespace pos::test
