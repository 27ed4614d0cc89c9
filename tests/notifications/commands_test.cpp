// The channel commands through the dispatcher, on a real database, with the
// fake Bot API standing in for Telegram.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <spdlog/sinks/ostream_sink.h>

#include "base/log.hpp"
#include "notifications/bot_core_test_support.hpp"

namespace pos::test {
namespace {

using Bot = BotCoreTest;

std::string pin_of(const std::string& link_answer) {
  auto parsed = json::parse_json_value_text(link_answer);
  return parsed && parsed->get("verification_pin") ? parsed->get("verification_pin")->as_string() : "";
}

TEST_F(Bot, CreatingAChannelChecksTheBotStoresItPendingAndAnswersTheInvite) {
  const std::string answer = call_text("notifications_create_telegram_channel",
                                       R"({"botToken":"  )" + kBotToken + R"(\n","label":" Owner\tphone "})");
  const std::string pin = pin_of(answer);
  ASSERT_EQ(pin.size(), 8u) << answer;
  for (char c : pin) EXPECT_NE(std::string(notifications::kPinAlphabet).find(c), std::string::npos);
  EXPECT_EQ(answer, R"({"channel_id":1,"bot_username":"shop_bot","deep_link":"https://t.me/shop_bot?start=)" + pin +
                        R"(","verification_pin":")" + pin + R"("})");
  // The trimmed token went to Telegram; the label was cleaned; the channel waits.
  ASSERT_EQ(api_.requests("getMe").size(), 1u);
  EXPECT_EQ(api_.requests("getMe")[0].token, kBotToken);
  auto channel = notifications::get_channel_with_token(*db_, service_->token_key, 1);
  ASSERT_TRUE(channel && *channel);
  EXPECT_EQ((*channel)->token, kBotToken);
  EXPECT_EQ((*channel)->channel.label, "Ownerphone");
  EXPECT_EQ((*channel)->channel.status, notifications::ChannelStatus::PendingVerification);
  EXPECT_EQ((*channel)->channel.role, notifications::BotRole::Owner);
  EXPECT_TRUE(events().empty());  // creation sends no window event
}

TEST_F(Bot, CreateRefusalsWriteNoRow) {
  api_.script("getMe", {200, R"({"ok":false,"error_code":401})"});
  api_.script("getMe", {200, R"({"ok":true})"});
  api_.add_bot(kOtherBotToken, 9, std::nullopt);
  struct Case {
    std::string token;
    std::string label;
    std::string error;
  };
  const Case cases[] = {
      {"12a:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw", "x", "Invalid token format. It should look like 1234567890:ABC..."},
      {kBotToken + ":extra", "x", "Invalid token format. It should look like 1234567890:ABC..."},
      {kBotToken, "x", "getMe failed"},     // scripted: ok false without description
      {kBotToken, "x", "missing result"},   // scripted: ok true without result
      {"999999999:ZZHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw", "x", "Unauthorized"},
      {kOtherBotToken, "x", "Bot has no username — open BotFather and set one before continuing"},
      {kBotToken, " \n ", "Label cannot be empty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call_text("notifications_create_telegram_channel",
                        json::to_text(json::Value::object({{"botToken", c.token}, {"label", c.label}}))),
              "ERR: " + c.error)
        << c.token;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels"), 0);
  // The two malformed tokens never left the machine; the empty label still asked Telegram.
  EXPECT_EQ(api_.requests("getMe").size(), 5u);
}

TEST_F(Bot, CreateStartsTheThirteenProfileCallsWithoutWaitingForThem) {
  api_.set_delay("setMyName", std::chrono::milliseconds(1500));
  const auto started = std::chrono::steady_clock::now();
  create();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  ASSERT_TRUE(api_.wait_for_requests("setChatMenuButton", 1, std::chrono::seconds(10)));
  std::vector<std::string> seen;
  for (const auto& r : api_.requests()) {
    if (r.method == "getMe") continue;
    const json::Value* lang = r.json->get("language_code");
    seen.push_back(r.method + (lang ? ":" + lang->as_string() : ""));
    EXPECT_EQ(r.token, kBotToken);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"setMyName", "setMyShortDescription", "setMyDescription", "setMyCommands",
                                            "setMyName:fr", "setMyShortDescription:fr", "setMyDescription:fr",
                                            "setMyName:ar", "setMyShortDescription:ar", "setMyDescription:ar",
                                            "setMyCommands:fr", "setMyCommands:ar", "setChatMenuButton"}));
  auto requests = api_.requests();
  const auto& en_commands = *requests[4].json->get("commands");
  ASSERT_EQ(en_commands.as_array().size(), 16u);
  EXPECT_EQ(json::to_text(en_commands.as_array()[0]),
            R"({"command":"start","description":"Connect this chat to your Brantel POS"})");
  EXPECT_EQ(json::to_text(*requests.back().json), R"({"menu_button":{"type":"commands"}})");
  EXPECT_EQ(requests[1].json->get("name")->as_string(), "Brantel POS Notifier");
  EXPECT_EQ(requests[8].json->get("name")->as_string(), "مساعد برانتل");
}

TEST_F(Bot, AddDeviceReusesTheTokenAsCashierWithinTheLimit) {
  const auto source = create();
  exec("UPDATE notification_channels SET status = 'errored'");
  ASSERT_EQ(call_text("notifications_set_max_devices", R"({"max":3})"), "null");
  std::vector<std::int64_t> added;
  for (int i = 0; i < 2; ++i) {
    auto answer = call_text("notifications_add_device",
                            R"({"sourceChannelId":)" + std::to_string(source) + R"(,"label":"Till )" +
                                std::to_string(i) + R"("})");
    auto parsed = json::parse_json_value_text(answer);
    ASSERT_TRUE(parsed && parsed->get("channel_id")) << answer;
    added.push_back(*parsed->get("channel_id")->get_i64());
    EXPECT_EQ(parsed->get("bot_username")->as_string(), "shop_bot");
  }
  EXPECT_EQ(call_text("notifications_add_device", R"({"sourceChannelId":1,"label":"Fourth"})"),
            "ERR: Device limit reached (3). Raise the limit in Settings or remove an existing device.");
  auto device = notifications::get_channel_with_token(*db_, service_->token_key, added[0]);
  ASSERT_TRUE(device && *device);
  EXPECT_EQ((*device)->token, kBotToken);
  EXPECT_EQ((*device)->channel.role, notifications::BotRole::Cashier);
  EXPECT_EQ(notifications::channel_effective_permissions((*device)->channel),
            notifications::role_default_permissions(notifications::BotRole::Cashier));
  EXPECT_EQ(events(), (std::vector<std::string>{
                          "notifications:channel_updated {\"channel_id\":2,\"status\":\"pending_verification\"}",
                          "notifications:channel_updated {\"channel_id\":3,\"status\":\"pending_verification\"}"}));
  // The first channel of the bot stays owner; no limit at 0.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels WHERE role = 'owner'"), 1);
  ASSERT_EQ(call_text("notifications_set_max_devices", R"({"max":0})"), "null");
  EXPECT_NE(pin_of(call_text("notifications_add_device", R"({"sourceChannelId":1,"label":"Fourth"})")), "");
  EXPECT_EQ(call_text("notifications_add_device", R"({"sourceChannelId":99,"label":"x"})"),
            "ERR: Source channel not found");
  exec("UPDATE notification_channels SET bot_username = NULL WHERE id = 1");
  EXPECT_EQ(call_text("notifications_add_device", R"({"sourceChannelId":1,"label":"x"})"),
            "ERR: Source channel has no bot username");
  EXPECT_EQ(api_.requests("getMe").size(), 1u);
}

TEST_F(Bot, ReshareRepeatsAPendingInviteAndRestartsAPairedOne) {
  const auto id = create();
  const std::string body = R"({"channelId":)" + std::to_string(id) + "}";
  const std::string first = call_text("notifications_reshare_invite", body);
  EXPECT_EQ(call_text("notifications_reshare_invite", body), first);
  EXPECT_EQ(call_text("notifications_poll_verification", body), R"({"status":"pending","chat_id":null,"chat_title":null})");

  pair(id, "4242");
  EXPECT_EQ(call_text("notifications_poll_verification", body), R"({"status":"verified","chat_id":"4242","chat_title":null})");
  const std::string again = call_text("notifications_reshare_invite", body);
  EXPECT_NE(pin_of(again), pin_of(first));
  EXPECT_EQ(again.find(R"(?start=)" + pin_of(again)) != std::string::npos, true);
  auto channel = notifications::get_channel(*db_, id);
  EXPECT_EQ((*channel)->status, notifications::ChannelStatus::PendingVerification);
  EXPECT_FALSE((*channel)->chat_id);

  pair(id, "4242");
  ASSERT_EQ(call_text("notifications_set_channel_enabled", body.substr(0, body.size() - 1) + R"(,"enabled":false})"), "null");
  EXPECT_EQ(call_text("notifications_poll_verification", body), "ERR: Channel has no pending verification PIN");
  EXPECT_EQ(call_text("notifications_reshare_invite", R"({"channelId":99})"), "ERR: Channel not found");
  EXPECT_EQ(call_text("notifications_poll_verification", R"({"channelId":99})"), "ERR: Channel not found");
}

TEST_F(Bot, AReshareRestartsTheDayAfterWhichAnUnpairedInviteIsCleanedUp) {
  const auto old_pending = create("Old");
  const auto reshared = create("Reshared");
  const auto established = create("Established");
  exec("UPDATE notification_channels SET created_at = datetime('now', '-3 days')");
  exec("UPDATE notification_channel_invites SET shared_at = datetime('now', '-3 days')");
  pair(established, "1");
  ASSERT_NE(pin_of(call_text("notifications_reshare_invite", R"({"channelId":)" + std::to_string(reshared) + "}")), "");
  ASSERT_NE(pin_of(call_text("notifications_reshare_invite", R"({"channelId":)" + std::to_string(established) + "}")), "");
  auto stale = notifications::stale_pending_channel_ids(*db_);
  ASSERT_TRUE(stale) << stale.error().message;
  EXPECT_EQ(*stale, (std::vector<std::int64_t>{old_pending}));
  EXPECT_EQ(notifications::delete_stale_pending_channels(*db_).value_or(-1), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels"), 2);
}

TEST_F(Bot, SettingsCommandsChangeOneChannel) {
  const auto id = create();
  const std::string ch = R"({"channelId":)" + std::to_string(id);
  const std::string cashier = R"({"notify":true,"query_sales":true,"query_inventory":false,"query_lowstock":false,)"
                              R"("query_top":false,"query_sale_items":true,"query_credit":false,"query_repairs":false,)"
                              R"("download_pdfs":true,"approve_requests":false,"approve_sale_void":false,)"
                              R"("approve_cash_out":false,"approve_expenses":false,"approve_stock_reductions":false,)"
                              R"("approve_below_cost":false,"approve_credit_adjustments":false})";
  EXPECT_EQ(call_text("notifications_set_channel_role", ch + R"(,"role":"cashier"})"), cashier);
  EXPECT_EQ(call_text("notifications_get_channel_permissions", ch + "}"), cashier);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels WHERE permissions = '" + cashier + "'"), 1);
  EXPECT_EQ(call_text("notifications_set_channel_role", ch + R"(,"role":"admin"})").rfind("ERR: invalid args `role`", 0), 0u);

  // Approvals absent from an argument read false; queries absent read true.
  ASSERT_EQ(call_text("notifications_set_channel_permissions", ch + R"(,"permissions":{"query_credit":false}})"), "null");
  auto perms = json::parse_json_value_text(call_text("notifications_get_channel_permissions", ch + "}"));
  ASSERT_TRUE(perms);
  EXPECT_FALSE(perms->get("query_credit")->as_bool());
  EXPECT_TRUE(perms->get("query_top")->as_bool());
  EXPECT_FALSE(perms->get("approve_requests")->as_bool());
  EXPECT_EQ(call_text("notifications_set_channel_permissions", ch + R"(,"permissions":{"query_top":1}})"),
            "ERR: invalid args `permissions` for command `notifications_set_channel_permissions`: "
            "invalid type: integer `1`, expected a boolean");

  // No stored permissions: the role's defaults apply (cashier here), and the list shows null.
  ASSERT_EQ(call_text("notifications_set_channel_permissions", ch + R"(,"permissions":null})"), "null");
  EXPECT_EQ(call_text("notifications_get_channel_permissions", ch + "}"), cashier);
  const std::string list = call_text("notifications_list_channels");
  EXPECT_NE(list.find(R"("permissions":null)"), std::string::npos);
  EXPECT_NE(list.find(R"("role":"cashier"})"), std::string::npos);
  EXPECT_EQ(list.find("token"), std::string::npos);
  EXPECT_EQ(list.find(kBotToken), std::string::npos);

  // Permissions that cannot be read grant nothing.
  exec("UPDATE notification_channels SET permissions = '{broken'");
  EXPECT_EQ(call_text("notifications_get_channel_permissions", ch + "}"),
            json::to_text(notifications::BotPermissions::all(false)));

  ASSERT_EQ(call_text("notifications_set_channel_language", ch + R"(,"language":" AR "})"), "null");
  EXPECT_EQ(call_text("notifications_set_channel_language", ch + R"(,"language":"de"})"),
            "ERR: Unsupported language (use en, fr or ar)");
  ASSERT_EQ(call_text("notifications_rename_channel", ch + R"(,"label":"Back office"})"), "null");
  auto channel = notifications::get_channel(*db_, id);
  EXPECT_EQ((*channel)->language, "ar");
  EXPECT_EQ((*channel)->label, "Back office");

  ASSERT_EQ(call_text("notifications_set_channel_enabled", ch + R"(,"enabled":true})"), "null");
  EXPECT_EQ((*notifications::get_channel(*db_, id))->status, notifications::ChannelStatus::PendingVerification);
  pair(id, "77");
  exec("UPDATE notification_channels SET status = 'errored', failure_count = 12");
  ASSERT_EQ(call_text("notifications_set_channel_enabled", ch + R"(,"enabled":true})"), "null");
  EXPECT_EQ((*notifications::get_channel(*db_, id))->status, notifications::ChannelStatus::Active);
  EXPECT_EQ((*notifications::get_channel(*db_, id))->failure_count, 12);

  ASSERT_EQ(call_text("notifications_delete_channel", ch + "}"), "null");
  EXPECT_EQ(call_text("notifications_delete_channel", ch + "}"), "ERR: Channel not found");
}

TEST_F(Bot, UnknownChannelIdsAreRefusedByEveryCommandThatNamesOne) {
  struct Case {
    std::string command;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {"notifications_rename_channel", R"({"channelId":9,"label":"x"})", "Channel not found"},
      {"notifications_set_channel_enabled", R"({"channelId":9,"enabled":false})", "Channel not found"},
      {"notifications_set_channel_enabled", R"({"channelId":9,"enabled":true})", "Query returned no rows"},
      {"notifications_set_channel_language", R"({"channelId":9,"language":"fr"})", "Channel not found"},
      {"notifications_set_channel_role", R"({"channelId":9,"role":"owner"})", "Channel not found"},
      {"notifications_set_channel_permissions", R"({"channelId":9,"permissions":null})", "Channel not found"},
      {"notifications_get_channel_permissions", R"({"channelId":9})", "Channel not found"},
      {"notifications_snooze_channel", R"({"channelId":9,"minutes":5})", "Channel not found"},
      {"notifications_unsnooze_channel", R"({"channelId":9})", "Channel not found"},
      {"notifications_test_channel", R"({"channelId":9})", "Channel not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), "ERR: " + c.error) << c.command << c.body;
  EXPECT_TRUE(events().empty());
}

TEST_F(Bot, EveryCommandNeedsTheGeneralSettingsKey) {
  const char* kCommands[] = {
      "notifications_list_channels",          "notifications_get_channel_permissions",
      "notifications_rename_channel",         "notifications_set_channel_enabled",
      "notifications_set_channel_language",   "notifications_set_channel_role",
      "notifications_set_channel_permissions", "notifications_delete_channel",
      "notifications_create_telegram_channel", "notifications_add_device",
      "notifications_reshare_invite",         "notifications_poll_verification",
      "notifications_test_channel",           "notifications_snooze_channel",
      "notifications_unsnooze_channel",       "notifications_get_max_devices",
      "notifications_set_max_devices",        "notifications_get_default_bot_language",
      "notifications_set_default_bot_language"};
  const std::string body = R"({"channelId":1,"sourceChannelId":1,"label":"x","enabled":true,"language":"fr",)"
                           R"("role":"owner","permissions":null,"botToken":")" + kBotToken +
                           R"(","minutes":5,"max":2})";
  sign_in("Nadia", "cashier");
  for (const char* command : kCommands)
    EXPECT_EQ(call_text(command, body), "ERR: Permission denied: settings.general") << command;
  EXPECT_EQ(denied_rows(), 19);
  session_.clear();
  EXPECT_EQ(call_text("notifications_list_channels"), "ERR: Authentication required");
  EXPECT_TRUE(api_.requests().empty());
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key = 'notif_max_devices_per_bot'"), 0);
}

TEST_F(Bot, CommandsThatNeedTheServiceWaitForIt) {
  notifications::reset_notification_service_for_tests(nullptr);
  for (const char* command : {"notifications_create_telegram_channel", "notifications_add_device",
                              "notifications_reshare_invite", "notifications_poll_verification",
                              "notifications_test_channel"}) {
    EXPECT_EQ(call_text(command, R"({"botToken":")" + kBotToken + R"(","label":"x","channelId":1,"sourceChannelId":1})"),
              "ERR: Notifications service not ready yet — try again in a moment")
        << command;
  }
  // The others work on the database alone.
  EXPECT_EQ(call_text("notifications_get_max_devices"), "5");
}

TEST_F(Bot, TestMessageGoesInTheChannelsLanguageToAPairedChatWhateverItsState) {
  const auto id = create();
  const std::string ch = R"({"channelId":)" + std::to_string(id) + "}";
  EXPECT_EQ(call_text("notifications_test_channel", ch), "ERR: Channel is not verified yet");
  pair(id, "-100500");
  ASSERT_EQ(call_text("notifications_set_channel_enabled", R"({"channelId":1,"enabled":false})"), "null");
  ASSERT_EQ(call_text("notifications_set_default_bot_language", R"({"language":"fr"})"), "null");
  ASSERT_EQ(call_text("notifications_test_channel", ch), "null");
  ASSERT_EQ(call_text("notifications_set_channel_language", R"({"channelId":1,"language":"ar"})"), "null");
  ASSERT_EQ(call_text("notifications_test_channel", ch), "null");
  auto sent = api_.requests("sendMessage");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].json->get("chat_id")->as_string(), "-100500");
  EXPECT_EQ(sent[0].json->get("parse_mode")->as_string(), "HTML");
  EXPECT_TRUE(sent[0].json->get("disable_web_page_preview")->as_bool());
  EXPECT_EQ(sent[0].json->get("text")->as_string(),
            "🧪 <b>Alerte test de Brantel</b>\n━━━━━━━━━━━━━━━━━━━━\nLa connexion fonctionne. Ce téléphone est prêt "
            "à recevoir les alertes du magasin.\n\n<i>Vous pouvez le gérer ou le désactiver dans Paramètres → "
            "Telegram.</i>");
  EXPECT_EQ(sent[1].json->get("text")->as_string().rfind("🧪 <b>تنبيه تجريبي من برانتل</b>\n", 0), 0u);

  api_.script_error("sendMessage", 403, 403, "Forbidden: bot was blocked by the user");
  EXPECT_EQ(call_text("notifications_test_channel", ch), "ERR: Forbidden: bot was blocked by the user");
  api_.script("sendMessage", {502, R"({"ok":false})"});
  EXPECT_EQ(call_text("notifications_test_channel", ch), "ERR: sendMessage failed (HTTP 502)");
  // Nothing of the channel's delivery state changes.
  auto channel = notifications::get_channel(*db_, id);
  EXPECT_EQ((*channel)->failure_count, 0);
  EXPECT_FALSE((*channel)->last_error);
  EXPECT_FALSE((*channel)->last_message_sent_at);
}

TEST_F(Bot, SnoozeAndBotWideSettings) {
  const auto id = create();
  const std::string ch = R"({"channelId":)" + std::to_string(id);
  for (const char* minutes : {"0", "-5"})
    EXPECT_EQ(call_text("notifications_snooze_channel", ch + R"(,"minutes":)" + minutes + "}"),
              "ERR: Snooze duration must be at least 1 minute");
  ASSERT_EQ(call_text("notifications_snooze_channel", ch + R"(,"minutes":1})"), "null");
  const std::int64_t now = 1'772'359'200;  // the pinned clock, whole seconds
  EXPECT_EQ(scalar_int("SELECT snoozed_until FROM notification_channels"), now + 60);
  ASSERT_EQ(call_text("notifications_snooze_channel", ch + R"(,"minutes":9223372036854775807})"), "null");
  EXPECT_EQ(scalar_int("SELECT snoozed_until FROM notification_channels"), std::numeric_limits<std::int64_t>::max());
  ASSERT_EQ(call_text("notifications_unsnooze_channel", ch + "}"), "null");
  ASSERT_EQ(call_text("notifications_unsnooze_channel", ch + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_channels WHERE snoozed_until IS NULL"), 1);
  EXPECT_EQ(events(), (std::vector<std::string>(4, "notifications:channel_updated {}")));

  EXPECT_EQ(call_text("notifications_get_default_bot_language"), R"("en")");
  ASSERT_EQ(call_text("notifications_set_default_bot_language", R"({"language":" FR "})"), "null");
  EXPECT_EQ(call_text("notifications_get_default_bot_language"), R"("fr")");
  ASSERT_EQ(call_text("notifications_set_default_bot_language", R"({"language":"es"})"), "null");
  for (const char* refused : {"fra", "de", ""})
    EXPECT_EQ(call_text("notifications_set_default_bot_language", std::string(R"({"language":")") + refused + "\"}"),
              "ERR: Unsupported language. Use en, fr, ar or es.");
  EXPECT_EQ(call_text("notifications_get_default_bot_language"), R"("es")");

  struct Stored {
    const char* text;
    const char* answer;
  };
  for (const Stored& s : {Stored{"+12", "12"}, Stored{"0", "0"}, Stored{"4294967295", "4294967295"},
                          Stored{"4294967296", "5"}, Stored{"-1", "5"}, Stored{"7.5", "5"}, Stored{"", "5"},
                          Stored{" 3", "5"}, Stored{"+", "5"}}) {
    exec(std::string("INSERT OR REPLACE INTO settings (key, value) VALUES ('notif_max_devices_per_bot', '") + s.text + "')");
    EXPECT_EQ(call_text("notifications_get_max_devices"), s.answer) << s.text;
  }
  EXPECT_EQ(call_text("notifications_set_max_devices", R"({"max":-1})").rfind("ERR: invalid args `max`", 0), 0u);
  ASSERT_EQ(call_text("notifications_set_max_devices", R"({"max":4294967295})"), "null");
  EXPECT_EQ(call_text("notifications_get_max_devices"), "4294967295");
}

TEST_F(Bot, TheTokenReachesNoLogNoAnswerAndNoFileInTheClear) {
  std::ostringstream captured;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
  log::set_sinks({sink}, spdlog::level::trace);
  const auto id = create();
  pair(id, "5");
  api_.script("sendMessage", {502, "<html>upstream error</html>"});
  const std::string failed = call_text("notifications_test_channel", R"({"channelId":1})");
  EXPECT_EQ(failed, "ERR: Telegram returned an invalid response");
  const std::string list = call_text("notifications_list_channels");
  log::set_sinks({}, spdlog::level::info);
  EXPECT_NE(captured.str().find("created Telegram channel #1 (shop_bot)"), std::string::npos);
  const std::string secret = kBotToken.substr(kBotToken.find(':') + 1);
  for (const auto& text : {captured.str(), failed, list}) EXPECT_EQ(text.find(secret), std::string::npos);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace pos::test
