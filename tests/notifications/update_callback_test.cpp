#include <string>

#include <gtest/gtest.h>

#include "notifications/bot_loop_fixture.hpp"
#include "notifications/bot_menu.hpp"
#include "notifications/bot_update_parsers.hpp"

namespace pos::test {
namespace {

using notifications::BotLanguage;
using notifications::text_in;

TEST(ButtonData, FieldFormsMatchOnlyWithTheirFields) {
  struct Case {
    const char* data;
    bool matches;
    std::int64_t days_or_filter;  // days for sales/top; filter index for phones; kind index otherwise
    std::uint64_t page;
    char mode;
  };
  const Case sales[] = {{"sales:7:a:0", true, 7, 0, 'a'},   {"sales:7:abc:0", true, 7, 0, 'a'},
                        {"sales:-3:c:+2", true, -3, 2, 'c'}, {"sales:7::0", false, 0, 0, 0},
                        {"sales:x:a:0", false, 0, 0, 0},    {"sales:7:a", false, 0, 0, 0},
                        {"sales:7:a:-1", false, 0, 0, 0},   {"sales:7:a:0:extra", true, 7, 0, 'a'},
                        {"sales:2147483648:a:0", false, 0, 0, 0}};
  for (const auto& c : sales) {
    const auto parsed = notifications::parse_sales_data(c.data);
    ASSERT_EQ(parsed.has_value(), c.matches) << c.data;
    if (!parsed) continue;
    EXPECT_EQ(parsed->days, c.days_or_filter) << c.data;
    EXPECT_EQ(parsed->page, c.page) << c.data;
    EXPECT_EQ(parsed->mode, c.mode) << c.data;
  }
  const Case top[] = {{"top:-3:0", true, -3, 0, 0}, {"top:30:4", true, 30, 4, 0}, {"top:30", false, 0, 0, 0},
                      {"top::0", false, 0, 0, 0},   {"top:30:", false, 0, 0, 0}};
  for (const auto& c : top) {
    const auto parsed = notifications::parse_top_data(c.data);
    ASSERT_EQ(parsed.has_value(), c.matches) << c.data;
    if (parsed) {
      EXPECT_EQ(std::pair(std::int64_t{parsed->days}, parsed->page), std::pair(c.days_or_filter, c.page));
    }
  }
  using notifications::PhoneListFilter;
  const std::pair<const char*, std::optional<std::pair<PhoneListFilter, std::uint64_t>>> phones[] = {
      {"phones:all:0", std::pair{PhoneListFilter::All, 0u}},
      {"phones:zzz:0", std::pair{PhoneListFilter::All, 0u}},
      {"phones::0", std::pair{PhoneListFilter::All, 0u}},
      {"phones:in_stock:3", std::pair{PhoneListFilter::InStock, 3u}},
      {"phones:sold:1", std::pair{PhoneListFilter::Sold, 1u}},
      {"phones:", std::nullopt},
      {"phones:all:x", std::nullopt}};
  for (const auto& [data, expected] : phones) {
    const auto parsed = notifications::parse_phones_data(data);
    ASSERT_EQ(parsed.has_value(), expected.has_value()) << data;
    if (parsed) {
      EXPECT_EQ(std::pair(parsed->filter, parsed->page), *expected) << data;
    }
  }
  EXPECT_TRUE(notifications::parse_inv_data("inv:ok:2"));
  EXPECT_EQ(notifications::parse_inv_data("inv:ok:2")->kind, notifications::InventoryListKind::Healthy);
  EXPECT_FALSE(notifications::parse_inv_data("inv:OK:0"));
  EXPECT_FALSE(notifications::parse_inv_data("inv:healthy:0"));
  EXPECT_EQ(notifications::parse_rep_data("rep:done:1")->kind, notifications::RepairListKind::Done);
  EXPECT_FALSE(notifications::parse_rep_data("rep:closed:1"));

  EXPECT_EQ(notifications::data_id_after("sale_items:", "sale_items:"), 0);
  EXPECT_EQ(notifications::data_id_after("sale_items:abc", "sale_items:"), 0);
  EXPECT_EQ(notifications::data_id_after("phone_pdf:12x", "phone_pdf:"), 0);
  EXPECT_EQ(notifications::data_id_after("phone_pdf:+12", "phone_pdf:"), 12);
  EXPECT_EQ(notifications::data_id_after("phone_view:-5", "phone_view:"), -5);
  EXPECT_EQ(notifications::data_id_after("credit_tx:99999999999999999999", "credit_tx:"), 0);
}

class ButtonPresses : public BotLoopTest {
 protected:
  std::string main_menu_text(BotLanguage language = BotLanguage::English,
                             notifications::BotRole role = notifications::BotRole::Owner) {
    return notifications::build_main_menu(notifications::BotPermissions::all(true), role, language).text;
  }
};

TEST_F(ButtonPresses, UnpairedChatsAndNoopOnlyStopTheSpinner) {
  add_channel({});
  tap(999, "today");
  auto q = press(500, "menu");
  q.data.reset();
  notifications::handle_bot_update(ctx(), bot(), q);
  auto no_message = press(500, "menu");
  no_message.message.reset();
  notifications::handle_bot_update(ctx(), bot(), no_message);
  tap(500, "noop");
  EXPECT_EQ(api_.requests("answerCallbackQuery").size(), 4u);
  EXPECT_EQ(json::to_text(*api_.requests("answerCallbackQuery")[0].json), R"({"callback_query_id":"q1"})");
  EXPECT_TRUE(sent().empty());
}

TEST_F(ButtonPresses, PagesReplaceThePressedMessageAndUnknownDataShowsTheMenu) {
  add_channel({});
  for (const char* data : {"menu", "MENU", "xyz", "phones:", "sales:7::0", "inv:OK:0"}) {
    api_.clear_requests();
    tap(500, data);
    const auto answers = sent();
    ASSERT_EQ(answers.size(), 1u) << data;
    EXPECT_EQ(answers[0].method, "editMessageText") << data;
    EXPECT_EQ(answers[0].text, main_menu_text()) << data;
  }
  api_.clear_requests();
  tap(500, "help");
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].text, text_in(notifications::kHelpText, BotLanguage::English));
  EXPECT_EQ(json::to_text(*api_.requests("editMessageText")[0].json->get("message_id")), "77");

  // A message that can no longer be edited: the same page once, as a new message.
  api_.clear_requests();
  api_.script_error("editMessageText", 400, 400, "Bad Request: message to edit not found");
  tap(500, "menu");
  auto answers = sent();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].method, "sendMessage");
  EXPECT_EQ(answers[1].text, main_menu_text());
  EXPECT_EQ(answers[1].markup, answers[0].markup);

  // Without a message id the answer is a new message at once.
  api_.clear_requests();
  tap(500, "language", 0);
  answers = sent();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].method, "sendMessage");
  EXPECT_EQ(answers[0].text, text_in(notifications::kLanguagePromptText, BotLanguage::English));
}

TEST_F(ButtonPresses, MissingFlagSendsTheRefusalAndLeavesTheMessage) {
  struct Case {
    const char* data;
    const char* flag;
  };
  const Case cases[] = {{"today", "query_sales"},
                        {"sales:7:a:0", "query_sales"},
                        {"top:7:0", "query_top"},
                        {"inv:ok:2", "query_inventory"},
                        {"inv_items_low", "query_inventory"},
                        {"phones:all:0", "query_inventory"},
                        {"phone_view:3", "query_inventory"},
                        {"lowstock", "query_lowstock"},
                        {"credit", "query_credit"},
                        {"credit_tx:4", "query_credit"},
                        {"rep:open:0", "query_repairs"},
                        {"reports", "download_pdfs"},
                        {"sale_items:5", "query_sale_items"},
                        {"receipt_pdf:5", "query_sale_items"},
                        {"receipt_pdf:5", "download_pdfs"},
                        {"phone_pdf:5", "download_pdfs"},
                        {"report_pdf:top:7", "download_pdfs"}};
  const auto id = add_channel({.language = "fr"});
  for (const auto& c : cases) {
    exec(std::string("UPDATE notification_channels SET permissions = json_set('") +
         notifications::json_text_from_bot_permissions(notifications::BotPermissions::all(true)) + "', '$." +
         c.flag + "', json('false')) WHERE id = " + std::to_string(id));
    api_.clear_requests();
    tap(500, c.data);
    const auto answers = sent();
    ASSERT_EQ(answers.size(), 1u) << c.data;
    EXPECT_EQ(answers[0].method, "sendMessage") << c.data;
    EXPECT_EQ(answers[0].text, text_in(notifications::kNotAllowedText, BotLanguage::French)) << c.data;
    EXPECT_EQ(answers[0].markup, std::nullopt) << c.data;
  }
}

TEST_F(ButtonPresses, RoutedPagesCarryTheirBuilderAndAnswerForm) {
  add_channel({});
  struct Case {
    const char* data;
    const char* method;
  };
  const Case cases[] = {{"today", "editMessageText"},        {"sale_items:5", "sendMessage"},
                        {"phones:all:0", "editMessageText"}, {"sales:7:a:0", "editMessageText"},
                        {"inventory", "editMessageText"},    {"reports", "editMessageText"},
                        {"inv_items", "editMessageText"}};
  for (const auto& c : cases) {
    api_.clear_requests();
    tap(500, c.data);
    const auto answers = sent();
    ASSERT_EQ(answers.size(), 1u) << c.data;
    EXPECT_EQ(answers[0].method, c.method) << c.data;
    EXPECT_NE(answers[0].text, main_menu_text()) << c.data;
  }
  api_.clear_requests();
  tap(500, "inv_items");
  EXPECT_EQ(sent()[0].text, text_in(notifications::kInventoryItemsPromptText, BotLanguage::English));
}

TEST_F(ButtonPresses, LanguagePickChangesTheChannelAndAnswersInIt) {
  const auto id = add_channel({});
  tap(500, "lang_pick:fr");
  auto channel = notifications::get_channel(*db_, id);
  EXPECT_EQ((*channel)->language, "fr");
  auto answers = sent();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].text, text_in(notifications::kLanguageConfirmationText, BotLanguage::French));
  EXPECT_EQ(answers[1].text, main_menu_text(BotLanguage::French));

  api_.clear_requests();
  tap(500, "lang_pick:de");
  EXPECT_TRUE(sent().empty());
  channel = notifications::get_channel(*db_, id);
  EXPECT_EQ((*channel)->language, "fr");
}

}  // namespace
}  // namespace pos::test
