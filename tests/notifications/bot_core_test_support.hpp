// A store database, the fake Bot API on loopback, a notification service
// pointed at it, and the channel commands behind the real dispatcher.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "commands/commands_test_support.hpp"
#include "notifications/channel_store.hpp"
#include "notifications/notifications_commands.hpp"
#include "notifications/service_slot.hpp"
#include "support/fake_bot_api.hpp"

namespace pos::test {

inline const std::string kBotToken = "123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw";
inline const std::string kOtherBotToken = "555000111:BBHdqTcvCH1vGWJxfSeofSAs0K5PALDzz";

// A fixed key: the sealing itself is tested on its own, with real derivations.
inline notifications::SealingKey test_sealing_key() {
  notifications::SealingKey key;
  for (std::size_t i = 0; i < key.key.size(); ++i) key.key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return key;
}

class BotCoreTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.data_dir = dir_.path();
    services_.emit_event = [this](std::string_view name, std::string_view payload) {
      std::lock_guard lock(events_mutex_);
      events_.push_back(std::string(name) + " " + std::string(payload));
    };
    api_.add_bot(kBotToken, 777, "shop_bot");
    service_ = std::make_shared<notifications::NotificationService>(notifications::NotificationService{
        db_.get(), notifications::TelegramClient(notifications::make_service_http_client(), api_.base_url()),
        std::make_shared<notifications::WakeSignal>(), test_sealing_key()});
    notifications::reset_notification_service_for_tests(service_);
    commands::CommandTable table;
    notifications::register_notifications_commands(table);
    start(std::move(table));
    sign_in("owner", "admin");
  }
  void TearDown() override { notifications::reset_notification_service_for_tests(nullptr); }

  // Creates a channel through the command and answers its id.
  std::int64_t create(const std::string& label = "Owner phone", const std::string& token = kBotToken) {
    const std::string answer = call_text("notifications_create_telegram_channel",
                                         R"({"botToken":")" + token + R"(","label":")" + label + R"("})");
    auto parsed = json::parse_json_value_text(answer);
    EXPECT_TRUE(parsed && parsed->get("channel_id")) << answer;
    return parsed && parsed->get("channel_id") ? *parsed->get("channel_id")->get_i64() : -1;
  }

  void pair(std::int64_t id, const std::string& chat) {
    auto done = notifications::activate_channel(*db_, id, chat);
    ASSERT_TRUE(done) << done.error().message;
  }

  std::vector<std::string> events() {
    std::lock_guard lock(events_mutex_);
    return events_;
  }

  FakeBotApi api_;
  std::shared_ptr<notifications::NotificationService> service_;
  std::mutex events_mutex_;
  std::vector<std::string> events_;
};

}  // namespace pos::test
