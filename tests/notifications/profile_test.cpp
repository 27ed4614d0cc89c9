// The bot profile calls with a token Telegram refuses: every call is made,
// in order, and nothing else happens.
#include <gtest/gtest.h>

#include "notifications/bot_profile.hpp"
#include "support/fake_bot_api.hpp"

namespace pos::notifications {
namespace {

TEST(BotProfile, ARefusedTokenCostsThirteenFailedCallsAndNothingElse) {
  test::FakeBotApi api;
  for (const char* method : {"setMyName", "setMyShortDescription", "setMyDescription", "setMyCommands",
                             "setChatMenuButton"})
    for (int i = 0; i < 4; ++i) api.script_error(method, 401, 401, "Unauthorized");
  const TelegramClient client(make_service_http_client(), api.base_url());
  configure_bot_profile(client, "42:revokedrevokedrevokedrevokedrevoked");
  const auto requests = api.requests();
  ASSERT_EQ(requests.size(), 13u);
  for (const auto& r : requests) EXPECT_EQ(r.token, "42:revokedrevokedrevokedrevokedrevoked");
  EXPECT_EQ(requests[6].json->get("description")->as_string().rfind("🛍️ Assistant Brantel\n\n", 0), 0u);
  EXPECT_EQ(requests[11].json->get("commands")->as_array()[14].get("description")->as_string(), "تغيير لغة البوت");
  EXPECT_EQ(requests[1].json->get("short_description")->as_string(),
            "Real-time alerts from your Brantel POS — sales, stock, shifts.");
}

}  // namespace
}  // namespace pos::notifications
