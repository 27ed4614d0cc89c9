#include <string>

#include <gtest/gtest.h>

#include "db/settings.hpp"
#include "notifications/bot_loop_fixture.hpp"
#include "notifications/bot_menu.hpp"
#include "notifications/pairing_texts.hpp"

namespace pos::test {
namespace {

using notifications::BotLanguage;
using notifications::kNotAllowedText;
using notifications::text_in;

class TextMessages : public BotLoopTest {
 protected:
  std::string status_of(std::int64_t id) {
    auto channel = notifications::get_channel(*db_, id);
    return channel && *channel ? std::string(notifications::channel_status_text((*channel)->status)) : "missing";
  }
};

TEST_F(TextMessages, PinFormsPairTheChatAndNothingElseDoes) {
  struct Case {
    std::string text;  // "{pin}" stands for the channel's PIN
    bool pairs;
  };
  const Case cases[] = {
      {"{pin}", true},
      {"  {pin}\n", true},
      {"/start {pin}", true},
      {"/start@shop_bot {pin}", true},
      {"/start  {pin}", false},
      {"{lower}", false},
      {"{pin} please", false},
      {"/start@other_bot {pin}", false},
      {"hello", false},
  };
  for (const auto& c : cases) {
    const auto id = add_channel({.status = "pending_verification", .chat = std::nullopt});
    const auto pin = pin_of(id);
    ASSERT_EQ(pin.size(), 8u);
    std::string lower = pin;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string text = c.text;
    if (auto at = text.find("{pin}"); at != std::string::npos) text.replace(at, 5, pin);
    if (auto at = text.find("{lower}"); at != std::string::npos) text.replace(at, 7, lower);
    // A PIN of digits only has no lower-case form to refuse.
    if (c.text == "{lower}" && lower == pin) continue;
    api_.clear_requests();
    events_.clear();
    say(-100200, text);
    EXPECT_EQ(status_of(id), c.pairs ? "active" : "pending_verification") << c.text;
    EXPECT_EQ(api_.requests("sendMessage").size(), c.pairs ? 1u : 0u) << c.text;
    if (c.pairs) {
      EXPECT_EQ(scalar_int("SELECT chat_id = '-100200' FROM notification_channels WHERE id = " + std::to_string(id)),
                1);
      ASSERT_EQ(events_.size(), 1u);
      EXPECT_EQ(events_[0].first, "notifications:channel_updated");
      EXPECT_EQ(events_[0].second, R"({"channel_id":)" + std::to_string(id) + R"(,"status":"active"})");
      EXPECT_EQ(sent_texts().back(), text_in(notifications::kPairingConfirmationText, BotLanguage::English));
      exec("DELETE FROM notification_channels");
    }
  }
}

TEST_F(TextMessages, PairingAnswersInTheChannelLanguageElseTheDefault) {
  ASSERT_TRUE(db::write_setting(*db_, "notif_default_bot_language", "ar"));
  const auto french = add_channel({.status = "pending_verification", .chat = std::nullopt, .language = "fr"});
  say(600, pin_of(french));
  const auto arabic = add_channel({.label = "B", .status = "pending_verification", .chat = std::nullopt});
  say(601, "/start " + pin_of(arabic));
  const auto texts = sent_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], text_in(notifications::kPairingConfirmationText, BotLanguage::French));
  EXPECT_EQ(texts[1], text_in(notifications::kPairingConfirmationText, BotLanguage::Arabic));
}

TEST_F(TextMessages, ChatAlreadyPairedWithTheBotKeepsTheSecondChannelPending) {
  const auto first = add_channel({.status = "pending_verification", .chat = std::nullopt});
  const auto second = add_channel({.label = "B", .status = "pending_verification", .chat = std::nullopt});
  const auto entry = bot();  // the pass that still sees both pending
  notifications::handle_text_message(ctx(), entry, message(700, pin_of(first)));
  notifications::handle_text_message(ctx(), entry, message(700, pin_of(second)));
  EXPECT_EQ(status_of(first), "active");
  EXPECT_EQ(status_of(second), "pending_verification");
  const auto texts = sent_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], text_in(notifications::kAlreadyPairedText, BotLanguage::English));
  EXPECT_EQ(events_.size(), 1u);
}

TEST_F(TextMessages, CommandsNeedTheirFlags) {
  struct Case {
    const char* text;
    const char* flag;  // the flag switched off for the refusal check
  };
  const Case cases[] = {
      {"/TODAY@shop_bot", "query_sales"}, {"/yesterday", "query_sales"},   {"/week", "query_sales"},
      {"/month", "query_sales"},          {"/sales 5", "query_sales"},     {"/top 30", "query_top"},
      {"/inventory", "query_inventory"},  {"/lowstock", "query_lowstock"}, {"/phone 3569", "query_inventory"},
      {"/phones", "query_inventory"},     {"/credit", "query_credit"},     {"/repairs", "query_repairs"},
      {"/workshop", "query_repairs"},     {"/reports", "download_pdfs"},   {"/pdf", "download_pdfs"},
  };
  const auto id = add_channel({});
  for (const auto& c : cases) {
    exec(std::string("UPDATE notification_channels SET permissions = json_set('") +
         notifications::json_text_from_bot_permissions(notifications::BotPermissions::all(true)) + "', '$." +
         c.flag + "', json('false')) WHERE id = " + std::to_string(id));
    api_.clear_requests();
    say(500, c.text);
    auto texts = sent_texts();
    ASSERT_EQ(texts.size(), 1u) << c.text;
    EXPECT_EQ(texts[0], text_in(kNotAllowedText, BotLanguage::English)) << c.text;
    EXPECT_EQ(sent()[0].markup, R"({"inline_keyboard":[[{"callback_data":"menu","text":"⬅️ Back to menu"}]]})");

    exec("UPDATE notification_channels SET permissions = NULL WHERE id = " + std::to_string(id));
    api_.clear_requests();
    say(500, c.text);
    texts = sent_texts();
    ASSERT_EQ(texts.size(), 1u) << c.text;
    EXPECT_NE(texts[0], text_in(kNotAllowedText, BotLanguage::English)) << c.text;
  }
}

TEST_F(TextMessages, AnyOtherWordShowsTheMenuAndBlanksGetNothing) {
  add_channel({.role = "cashier"});
  const auto menu = notifications::build_main_menu(
      notifications::role_default_permissions(notifications::BotRole::Cashier), notifications::BotRole::Cashier,
      BotLanguage::English);
  for (const char* text : {"//menu", "/start", "/START xyz", "hello", "/", "/menu@shop_bot"}) {
    api_.clear_requests();
    say(500, text);
    const auto answers = sent();
    ASSERT_EQ(answers.size(), 1u) << text;
    EXPECT_EQ(answers[0].text, menu.text) << text;
    EXPECT_EQ(answers[0].markup, json::to_text(notifications::build_inline_keyboard(menu.keyboard)));
  }
  api_.clear_requests();
  say(500, " \n\t ");
  EXPECT_TRUE(sent().empty());
  // An unpaired chat that is not pairing gets nothing at all.
  say(999, "/menu");
  EXPECT_TRUE(sent().empty());
}

TEST_F(TextMessages, TopReadsItsDaysStrictlyAndBoundsThem) {
  add_channel({});
  exec("INSERT INTO sales (id, device_id, timestamp, total_amount, total_amount_cents, items_count, payment_method, "
       "payment_status) VALUES (1, 'd', datetime('now', '-200 days'), 10, 1000, 1, 'cash', 'paid')");
  exec("INSERT INTO products (id, barcode, name, price) VALUES (1, 'b', 'Old cable', 0)");
  exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "subtotal_cents) VALUES (1, 1, 'b', 'Old cable', 1, 0, 10, 1000)");
  const auto text_for = [&](const std::string& command) {
    api_.clear_requests();
    say(500, command);
    const auto texts = sent_texts();
    return texts.empty() ? std::string() : texts[0];
  };
  const auto seven = text_for("/top");
  EXPECT_EQ(text_for("/top abc"), seven);
  EXPECT_EQ(text_for("/top 0"), text_for("/top -4"));
  EXPECT_EQ(text_for("/top 1000"), text_for("/top 365"));
  EXPECT_NE(text_for("/top 365"), seven);
  EXPECT_NE(text_for("/top 365").find("Old cable"), std::string::npos);
  EXPECT_EQ(seven.find("Old cable"), std::string::npos);
  EXPECT_EQ(text_for("/sales 5"), text_for("/sales"));
}

TEST_F(TextMessages, LanguageCommand) {
  const auto id = add_channel({});
  const auto language = [&] {
    auto channel = notifications::get_channel(*db_, id);
    return (*channel)->language.value_or("(none)");
  };
  say(500, "/lang");
  auto answers = sent();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].text, text_in(notifications::kLanguagePromptText, BotLanguage::English));
  EXPECT_EQ(answers[0].markup,
            json::to_text(notifications::build_inline_keyboard(
                notifications::language_picker_keyboard(BotLanguage::English))));

  for (const char* refused : {"/lang de", "/lang english", "/langue e"}) {
    api_.clear_requests();
    say(500, refused);
    ASSERT_EQ(sent_texts(), std::vector<std::string>{std::string(
                                text_in(notifications::kUnsupportedLanguageText, BotLanguage::English))})
        << refused;
    EXPECT_EQ(language(), "(none)");
  }

  api_.clear_requests();
  say(500, "/lang FR");
  EXPECT_EQ(language(), "fr");
  answers = sent();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].text, text_in(notifications::kLanguageConfirmationText, BotLanguage::French));
  EXPECT_EQ(answers[1].text.substr(0, text_in(notifications::kMainMenuTitle, BotLanguage::French).size()),
            text_in(notifications::kMainMenuTitle, BotLanguage::French));

  api_.clear_requests();
  say(500, "/language es");
  EXPECT_EQ(language(), "es");
  api_.clear_requests();
  say(500, "/help");
  EXPECT_EQ(sent_texts(), std::vector<std::string>{std::string(text_in(notifications::kHelpText, BotLanguage::English))});
}

}  // namespace
}  // namespace pos::test
