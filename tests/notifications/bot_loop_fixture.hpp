// The bot's handlers against a real store database and the fake Bot API on
// 127.0.0.1: channels are created through the channel store, the bot set is
// collected as the poll loop collects it, and every answer is read back from
// the requests the fake recorded.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "json/writer.hpp"
#include "notifications/bot_update.hpp"
#include "notifications/channel_store.hpp"
#include "notifications/poll_bot_set.hpp"
#include "support/fake_bot_api.hpp"

namespace pos::test {

inline constexpr std::string_view kShopBot = "shop_bot";
inline constexpr std::string_view kShopToken = "111111:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

class BotLoopTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    key_.key.fill(7);
    client_.emplace(notifications::HttpClient(notifications::HttpSettings{"test", std::chrono::seconds(2),
                                                                           std::chrono::seconds(5)}),
                    api_.base_url());
  }

  notifications::BotContext ctx() {
    notifications::BotContext context{*db_, *client_,
                                      [this](std::string_view name, std::string_view payload) {
                                        events_.emplace_back(std::string(name), std::string(payload));
                                      },
                                      [] { return kPinnedNow; }};
    if (builders_) context.documents = *builders_;
    return context;
  }

  struct ChannelSeed {
    std::string label = "Owner phone";
    std::string_view bot = kShopBot;
    std::string_view token = kShopToken;
    std::string status = "active";
    std::optional<std::string> chat = "500";
    std::string role = "owner";
    std::optional<std::string> permissions{};  // JSON text; none: role defaults
    std::optional<std::string> language{};
  };

  std::int64_t add_channel(const ChannelSeed& seed) {
    auto created = notifications::create_channel(*db_, key_, seed.label, std::string(seed.bot), seed.token);
    EXPECT_TRUE(created) << (created ? "" : created.error().message);
    const auto id = created->id;
    auto guard = db_->conn();
    EXPECT_TRUE(guard);
    auto updated = db::conn_execute(
        **guard,
        "UPDATE notification_channels SET status = ?1, chat_id = ?2, role = ?3, permissions = ?4, language = ?5, "
        "verification_pin = CASE WHEN ?1 = 'pending_verification' THEN verification_pin ELSE NULL END WHERE id = ?6",
        {seed.status, seed.chat, seed.role, seed.permissions, seed.language, id});
    EXPECT_TRUE(updated);
    return id;
  }

  std::string pin_of(std::int64_t id) {
    auto channel = notifications::get_channel(*db_, id);
    return channel && *channel && (*channel)->verification_pin ? *(*channel)->verification_pin : "";
  }

  notifications::BotEntry bot(std::string_view name = kShopBot) {
    auto bots = notifications::collect_active_bots(*db_, key_);
    EXPECT_TRUE(bots) << (bots ? "" : bots.error().message);
    const auto found = bots->find(std::string(name));
    EXPECT_NE(found, bots->end()) << name;
    return found == bots->end() ? notifications::BotEntry{} : found->second;
  }

  static notifications::Message message(std::int64_t chat, std::string text) {
    notifications::Message m;
    m.message_id = 1;
    m.chat.id = chat;
    m.text = std::move(text);
    return m;
  }

  static notifications::CallbackQuery press(std::int64_t chat, std::string data, std::int64_t message_id = 77) {
    notifications::CallbackQuery q;
    q.id = "q1";
    q.message = message(chat, "old");
    q.message->message_id = message_id;
    q.data = std::move(data);
    return q;
  }

  void say(std::int64_t chat, const std::string& text) {
    notifications::handle_text_message(ctx(), bot(), message(chat, text));
  }
  void tap(std::int64_t chat, const std::string& data, std::int64_t message_id = 77) {
    notifications::handle_bot_update(ctx(), bot(), press(chat, data, message_id));
  }

  // The requests that carry a chat answer, in order: "sendMessage",
  // "editMessageText", "sendDocument", "sendPhoto".
  struct Sent {
    std::string method;
    std::string text;           // "text", or the caption of an upload
    std::optional<std::string> markup;  // reply_markup as JSON text
    std::string file_name;      // uploads only
  };
  std::vector<Sent> sent() {
    std::vector<Sent> out;
    for (const auto& request : api_.requests()) {
      if (request.method == "sendMessage" || request.method == "editMessageText") {
        Sent s{request.method, "", std::nullopt, ""};
        if (request.json) {
          if (const auto* t = request.json->get("text")) s.text = t->as_string();
          if (const auto* m = request.json->get("reply_markup")) s.markup = json::to_text(*m);
        }
        out.push_back(std::move(s));
      } else if (request.method == "sendDocument" || request.method == "sendPhoto") {
        Sent s{request.method, "", std::nullopt, ""};
        for (const auto& part : request.parts) {
          if (part.name == "caption") s.text = part.data;
          if (!part.file_name.empty()) s.file_name = part.file_name;
        }
        out.push_back(std::move(s));
      }
    }
    return out;
  }
  std::vector<std::string> sent_texts() {
    std::vector<std::string> texts;
    for (const auto& s : sent()) texts.push_back(s.text);
    return texts;
  }

  FakeBotApi api_;
  notifications::SealingKey key_;
  std::optional<notifications::TelegramClient> client_;
  std::optional<notifications::DocumentBuilders> builders_;
  std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace pos::test
