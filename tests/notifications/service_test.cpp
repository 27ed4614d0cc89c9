#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "db/settings.hpp"
#include "notifications/bot_loop_fixture.hpp"
#include "notifications/notification_service.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {
namespace {

class NotificationServiceStart : public BotLoopTest {
 protected:
  void TearDown() override { notifications::reset_notification_service_for_tests(nullptr); }

  std::shared_ptr<notifications::NotificationService> wait_for_service() {
    for (int i = 0; i < 500; ++i) {
      if (auto service = notifications::notification_service_handle()) return *service;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  TempDir data_dir_;
};

TEST_F(NotificationServiceStart, FillsTheSlotAndPollsTheBotsOfTheStore) {
  notifications::reset_notification_service_for_tests(nullptr);
  ASSERT_TRUE(db::write_setting(*db_, "telegram_api_base_url", api_.base_url()));
  auto task = notifications::start_notification_service(
      *db_, data_dir_.path(), {}, {std::chrono::milliseconds(10), std::chrono::milliseconds(20), 900});
  const auto service = wait_for_service();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->db, db_.get());
  EXPECT_EQ(service->telegram.base_url(), api_.base_url());

  // A channel sealed with the service's key is polled from the next pass on.
  key_ = service->token_key;
  add_channel({.status = "pending_verification", .chat = std::nullopt});
  EXPECT_TRUE(api_.wait_for_requests("getUpdates", 2));
  EXPECT_EQ(api_.requests("getUpdates")[0].token, kShopToken);
  EXPECT_EQ(api_.requests("getUpdates")[0].user_agent, "Brantel-POS/2.0 Notifications");
  task.request_stop();
  task.join();
}

TEST_F(NotificationServiceStart, LostKeyMarksActiveAndPendingChannelsAndUsesAFreshKey) {
  add_channel({});
  add_channel({.label = "pending", .status = "pending_verification", .chat = std::nullopt});
  add_channel({.label = "off", .status = "disabled"});
  // A data folder that is a file: the data key cannot be read or made.
  const auto blocked = data_dir_.path() / "not-a-folder";
  { std::ofstream(blocked) << "x"; }
  const auto service = notifications::init_notifications(*db_, blocked / "data");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels WHERE status = 'errored' AND failure_count = 99 "
                       "AND last_error = 'Encryption key lost - please delete and re-add this bot token'"),
            2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels WHERE status = 'disabled'"), 1);
  EXPECT_NE(service->token_key.key, notifications::CipherKey{});
  EXPECT_TRUE(notifications::ensure_default_rule(*db_, 1));
}

}  // namespace
}  // namespace pos::test
