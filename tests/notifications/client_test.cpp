// The Bot API client against the fake Bot API on loopback: addresses and
// bodies, the text cut, refusals and their permanence, transport failures.
#include <gtest/gtest.h>

#include <thread>

#include "notifications/telegram_client.hpp"
#include "support/fake_bot_api.hpp"

namespace pos::notifications {
namespace {

const std::string kToken = "123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw";

class BotClientTest : public ::testing::Test {
 protected:
  test::FakeBotApi api_;
  TelegramClient client_{make_service_http_client(), api_.base_url()};
};

std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

TEST_F(BotClientTest, SendMessagePostsToTheTokenPathWithTheChatIdAsAString) {
  auto keyboard = build_inline_keyboard({{{"🧾 See items", "sale_items:5"}, {"📊 Today", "today"}}});
  ASSERT_TRUE(client_.send_message(kToken, "-100123", "<b>hi</b>", "HTML", keyboard, true));
  ASSERT_TRUE(client_.send_text(kToken, "42", "plain", std::nullopt, false));
  auto sent = api_.requests("sendMessage");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].http_method, "POST");
  EXPECT_EQ(sent[0].token, kToken);
  EXPECT_EQ(sent[0].user_agent, "Brantel-POS/2.0 Notifications");
  EXPECT_EQ(json::to_text(*sent[0].json),
            R"({"chat_id":"-100123","disable_web_page_preview":true,"parse_mode":"HTML","reply_markup":)"
            R"({"inline_keyboard":[[{"callback_data":"sale_items:5","text":"🧾 See items"},)"
            R"({"callback_data":"today","text":"📊 Today"}]]},"text":"<b>hi</b>"})");
  // Without parse mode and markup those keys are left out; the flag is always sent.
  EXPECT_EQ(json::to_text(*sent[1].json), R"({"chat_id":"42","disable_web_page_preview":false,"text":"plain"})");
  EXPECT_EQ(json::to_text(build_inline_keyboard({})), R"({"inline_keyboard":[]})");
}

TEST_F(BotClientTest, TextsAreCutAt4096CharactersNotBytes) {
  const std::string exact = repeat("a", 4096);
  const std::string over = repeat("a", 4097);
  const std::string arabic = repeat("ب", 3000);  // about 6000 bytes
  const std::string long_arabic = repeat("ب", 5000);
  for (const auto& text : {exact, over, arabic, long_arabic})
    ASSERT_TRUE(client_.send_text(kToken, "1", text, std::nullopt, true));
  ASSERT_TRUE(client_.edit_message_text(kToken, "1", 7, over, "HTML", std::nullopt));
  auto sent = api_.requests("sendMessage");
  auto text_of = [](const test::FakeBotApi::Request& r) { return r.json->get("text")->as_string(); };
  EXPECT_EQ(text_of(sent[0]), exact);
  EXPECT_EQ(text_of(sent[1]), repeat("a", 4093) + "…");
  EXPECT_EQ(text_of(sent[2]), arabic);
  EXPECT_EQ(text_of(sent[3]), repeat("ب", 4093) + "…");
  auto edit = api_.requests("editMessageText");
  ASSERT_EQ(edit.size(), 1u);
  EXPECT_EQ(text_of(edit[0]), repeat("a", 4093) + "…");
  EXPECT_EQ(edit[0].json->get("message_id")->as_uint(), 7u);
  EXPECT_TRUE(edit[0].json->get("disable_web_page_preview")->as_bool());
}

TEST_F(BotClientTest, RefusalsKeepTelegramsFieldsAndTheirDisplayText) {
  api_.script_error("sendMessage", 429, 429, "Too Many Requests: retry after 17", 17);
  auto limited = client_.send_text(kToken, "1", "x", std::nullopt, true);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().error_code, 429);
  EXPECT_EQ(limited.error().retry_after, 17);
  EXPECT_EQ(limited.error().http_status, 429);
  EXPECT_EQ(limited.error().message, "sendMessage failed");
  EXPECT_FALSE(is_permanent_failure(limited.error()));

  api_.script("sendMessage", {502, R"({"ok":false})"});
  auto bad_gateway = client_.send_text(kToken, "1", "x", std::nullopt, true);
  ASSERT_FALSE(bad_gateway);
  EXPECT_EQ(display_text(bad_gateway.error()), "sendMessage failed (HTTP 502)");

  api_.script("editMessageText", {502, R"({"ok":false})"});
  auto edit = client_.edit_message_text(kToken, "1", 3, "x", std::nullopt, std::nullopt);
  ASSERT_FALSE(edit);
  EXPECT_EQ(display_text(edit.error()), "editMessageText failed");  // no status kept for edits

  // An edit that changes nothing is a success, whatever the capitals.
  api_.script_error("editMessageText", 400, 400, "Bad Request: message is NOT Modified: specified new text...");
  EXPECT_TRUE(client_.edit_message_text(kToken, "1", 3, "x", std::nullopt, std::nullopt));
  api_.script_error("editMessageText", 400, 400, "Bad Request: message to edit not found");
  auto missing = client_.edit_message_text(kToken, "1", 3, "x", std::nullopt, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(display_text(missing.error()), "Bad Request: message to edit not found");

  // The status is not looked at: an ok envelope under 500 succeeds, and {"ok":true}
  // needs no result; an answer without "ok" is unreadable.
  api_.script("answerCallbackQuery", {500, R"({"ok":true})"});
  EXPECT_TRUE(client_.answer_callback_query(kToken, "cb1", std::nullopt));
  api_.script("setMyName", {200, R"({"result":true})"});
  auto unreadable = client_.bot_api_post(kToken, "setMyName", json::Value::object({{"name", "x"}}));
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().message, "Telegram returned an invalid response");
  api_.script("sendMessage", {502, "<html><body>Bad gateway</body></html>"});
  auto proxy = client_.send_text(kToken, "1", "x", std::nullopt, true);
  ASSERT_FALSE(proxy);
  EXPECT_EQ(display_text(proxy.error()), "Telegram returned an invalid response");
  EXPECT_FALSE(proxy.error().http_status);
  EXPECT_FALSE(is_permanent_failure(proxy.error()));
}

TEST(BotClientPermanence, FirstMatchingRuleDecides) {
  struct Case {
    std::optional<std::int64_t> code;
    std::optional<std::uint16_t> status;
    std::optional<std::string> description;
    bool permanent;
  };
  const Case cases[] = {
      {403, 403, "anything at all", true},
      {400, std::nullopt, std::nullopt, true},
      {404, 200, std::nullopt, true},
      {429, 400, "blocked", false},          // a rate limit by code wins over the status
      {400, 429, std::nullopt, false},       // ... and by status over everything
      {409, 409, "Conflict: terminated by other getUpdates", false},
      {409, 409, "Forbidden: bot was blocked by the user", true},
      {500, 500, "Unauthorized", true},
      {500, 500, "UNAUTHORIZED access", true},
      {std::nullopt, 401, std::nullopt, true},
      {std::nullopt, 402, std::nullopt, false},
      {502, 502, std::nullopt, false},
      {std::nullopt, std::nullopt, "Bad Request: chat not found", true},
      {std::nullopt, std::nullopt, "Forbidden: bot can't initiate conversation with a user", true},
  };
  for (const auto& c : cases) {
    TelegramError e = TelegramError::with_message("sendMessage failed");
    e.error_code = c.code;
    e.description = c.description;
    e.http_status = c.status;
    EXPECT_EQ(is_permanent_failure(e), c.permanent)
        << c.code.value_or(-1) << " / " << c.status.value_or(0) << " / " << c.description.value_or("-");
  }
  EXPECT_FALSE(is_permanent_failure(TelegramError::with_message("Telegram request timed out")));
}

TEST_F(BotClientTest, UploadsAreMultipartFormsInOrderWithAnEmptyCaptionKept) {
  ASSERT_TRUE(client_.send_photo(kToken, "55", std::string("\x89PNG\r\n\x1a\n", 8), "page-1.png", ""));
  ASSERT_TRUE(client_.send_document(kToken, "55", "%PDF-1.7 body", "report.pdf", "Receipt #12"));
  auto photo = api_.requests("sendPhoto");
  ASSERT_EQ(photo.size(), 1u);
  ASSERT_EQ(photo[0].parts.size(), 3u);
  EXPECT_EQ(photo[0].parts[0].name, "chat_id");
  EXPECT_EQ(photo[0].parts[0].data, "55");
  EXPECT_EQ(photo[0].parts[1].name, "caption");
  EXPECT_EQ(photo[0].parts[1].data, "");
  EXPECT_EQ(photo[0].parts[2].name, "photo");
  EXPECT_EQ(photo[0].parts[2].file_name, "page-1.png");
  EXPECT_EQ(photo[0].parts[2].content_type, "image/png");
  EXPECT_EQ(photo[0].parts[2].data, std::string("\x89PNG\r\n\x1a\n", 8));
  auto document = api_.requests("sendDocument");
  ASSERT_EQ(document.size(), 1u);
  EXPECT_EQ(document[0].parts[1].data, "Receipt #12");
  EXPECT_EQ(document[0].parts[2].name, "document");
  EXPECT_EQ(document[0].parts[2].content_type, "application/pdf");
  api_.script_error("sendDocument", 413, 413, std::nullopt);
  auto too_big = client_.send_document(kToken, "55", "x", "a.pdf", "");
  ASSERT_FALSE(too_big);
  EXPECT_EQ(display_text(too_big.error()), "sendDocument failed (HTTP 413)");
}

TEST_F(BotClientTest, TransportFailuresNameTheCaseAndNeverTheAddress) {
  // Nothing listens on a closed port.
  std::uint16_t closed_port;
  {
    test::FakeBotApi gone;
    closed_port = gone.port();
  }
  TelegramClient nowhere(make_service_http_client(), "http://127.0.0.1:" + std::to_string(closed_port));
  auto refused = nowhere.send_text(kToken, "1", "x", std::nullopt, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Could not connect to Telegram");

  TelegramClient hasty(HttpClient(HttpSettings{"ua", std::chrono::seconds(2), std::chrono::milliseconds(300)}),
                       api_.base_url());
  api_.script("sendMessage", {200, R"({"ok":true})", std::chrono::milliseconds(1500)});
  auto slow = hasty.send_text(kToken, "1", "x", std::nullopt, true);
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error().message, "Telegram request timed out");
  EXPECT_FALSE(slow.error().http_status);

  // A token that cannot stand in an address is refused before anything is sent.
  auto odd = client_.send_text("12:ab/../x y", "1", "x", std::nullopt, true);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().message, "Telegram request failed");
  for (const auto& e : {refused.error(), slow.error(), odd.error()}) {
    EXPECT_EQ(display_text(e).find(kToken), std::string::npos);
    EXPECT_EQ(display_text(e).find("127.0.0.1"), std::string::npos);
  }
}

TEST_F(BotClientTest, GetMeChecksTheTokenFormAndReadsTheBot) {
  api_.add_bot(kToken, 777, "shop_bot");
  auto me = client_.get_me(kToken);
  ASSERT_TRUE(me);
  EXPECT_EQ(me->id, 777);
  EXPECT_EQ(me->username, "shop_bot");
  EXPECT_EQ(api_.requests("getMe").at(0).http_method, "GET");

  auto malformed = client_.get_me("123:short");
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error().error_code, 401);
  EXPECT_EQ(malformed.error().message, "Invalid token format");
  EXPECT_EQ(display_text(malformed.error()), "Token must be in the form 1234567890:ABCDEF...");
  EXPECT_EQ(api_.requests("getMe").size(), 1u);  // nothing sent

  const std::string unknown = "987654321:ZZZdqTcvCH1vGWJxfSeofSAs0K5PALDsaw";
  auto refused = client_.get_me(unknown);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "getMe failed");
  EXPECT_EQ(display_text(refused.error()), "Unauthorized");
  EXPECT_FALSE(refused.error().http_status);

  api_.script("getMe", {200, R"({"ok":true})"});
  auto empty = client_.get_me(kToken);
  ASSERT_FALSE(empty);
  EXPECT_EQ(display_text(empty.error()), "missing result");
}

TEST_F(BotClientTest, GetUpdatesServesByOffsetAndLimitAndWaitsForNewOnes) {
  for (int id = 10; id < 13; ++id)
    api_.push_update(kToken, json::Value::object({{"update_id", json::Value(id)}}));
  auto first = client_.get_updates(kToken, json::Value::object({{"offset", 0}, {"timeout", 0}, {"limit", 2}}));
  ASSERT_TRUE(first);
  EXPECT_EQ(split_update_batch(*first).last_update_id, 11);
  auto rest = client_.get_updates(kToken, json::Value::object({{"offset", 12}, {"timeout", 0}, {"limit", 100}}));
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->as_array().size(), 1u);
  EXPECT_EQ(api_.queued_updates(kToken), 1u);  // the confirmed ones are gone

  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    api_.push_update(kToken, json::Value::object({{"update_id", json::Value(13)}}));
  });
  const auto started = std::chrono::steady_clock::now();
  auto waited = client_.get_updates(kToken, json::Value::object({{"offset", 13}, {"timeout", 5}}));
  later.join();
  ASSERT_TRUE(waited);
  EXPECT_EQ(split_update_batch(*waited).last_update_id, 13);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

  api_.script_error("getUpdates", 409, 409, "Conflict: terminated by other getUpdates request");
  auto conflict = client_.get_updates(kToken, json::Value::object({{"offset", 14}}));
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().message, "getUpdates failed");
  EXPECT_EQ(conflict.error().error_code, 409);
}

TEST(BotTokenForm, AcceptsOnlyDigitsColonAndALongSecret) {
  const std::string secret30 = "ABCDEFGHIJ-abcdefghij_0123456789";  // 32
  struct Case {
    std::string token;
    bool valid;
  };
  const Case cases[] = {
      {"123:" + secret30, true},
      {"  \n123:" + secret30 + " \t", true},
      {"12a:" + secret30, false},
      {":" + secret30, false},
      {"123:" + secret30.substr(0, 29), false},
      {"123:" + secret30.substr(0, 30), true},
      {"123:" + secret30.substr(0, 20) + ":" + secret30.substr(0, 20), false},
      {"123:" + secret30 + "!", false},
      {"1:" + std::string(78, 'a'), true},   // 80 bytes
      {"12:" + std::string(78, 'a'), false},  // 81 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_bot_token(c.token), c.valid) << c.token;
}

TEST(BotApiBaseUrl, HttpsOrLoopbackHttpOnly) {
  struct Case {
    std::string url;
    bool ok;
  };
  const Case cases[] = {
      {"https://api.telegram.org", true},     {"https://proxy.example.com/tg", true},
      {"http://127.0.0.1:8081", true},        {"http://localhost:9000", true},
      {"http://[::1]:9000", true},            {"http://api.telegram.org", false},
      {"http://127.0.0.1.evil.com", false},   {"ftp://127.0.0.1", false},
      {"https://user:pw@host.example", false}, {"https://host.example/?q=1", false},
      {"https://", false},                    {"https://host example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_acceptable_api_base_url(c.url), c.ok) << c.url;
}

}  // namespace
}  // namespace pos::notifications
