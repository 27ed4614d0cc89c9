#include <string>

#include <gtest/gtest.h>

#include "db/settings.hpp"
#include "notifications/bot_loop_fixture.hpp"
#include "notifications/bot_menu.hpp"

namespace pos::test {
namespace {

using notifications::BotLanguage;
using notifications::BotPermissions;
using notifications::BotRole;

// The callback data of a keyboard, row by row.
std::vector<std::vector<std::string>> data_of(const notifications::InlineKeyboard& keyboard) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : keyboard) {
    rows.emplace_back();
    for (const auto& button : row) rows.back().push_back(button.data);
  }
  return rows;
}

BotPermissions only(std::initializer_list<bool BotPermissions::*> flags) {
  auto permissions = BotPermissions::all(false);
  for (auto flag : flags) permissions.*flag = true;
  return permissions;
}

TEST(BotMenus, MainMenuRowsFollowTheFlags) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    BotPermissions permissions;
    Rows rows;
  };
  const Case cases[] = {
      {"everything",
       BotPermissions::all(true),
       {{"today", "yesterday"},
        {"week", "month"},
        {"sales", "top"},
        {"inventory", "lowstock"},
        {"credit"},
        {"repairs"},
        {"phones:all:0"},
        {"reports"},
        {"help", "language"}}},
      {"workshop defaults",
       notifications::role_default_permissions(BotRole::Workshop),
       {{"repairs"}, {"reports"}, {"help", "language"}}},
      {"top without sales", only({&BotPermissions::query_top}), {{"top"}, {"help", "language"}}},
      {"low stock without inventory", only({&BotPermissions::query_lowstock}), {{"lowstock"}, {"help", "language"}}},
      {"notify, sale items and approvals only",
       only({&BotPermissions::notify, &BotPermissions::query_sale_items, &BotPermissions::approve_requests}),
       {{"help", "language"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(data_of(notifications::build_main_menu(c.permissions, BotRole::Owner, BotLanguage::English).keyboard),
              c.rows)
        << c.name;

  const auto workshop =
      notifications::build_reports_menu(notifications::role_default_permissions(BotRole::Workshop), BotLanguage::English);
  EXPECT_EQ(data_of(workshop.keyboard), (Rows{{"rep:open:0"}, {"menu"}}));
  EXPECT_EQ(data_of(notifications::build_reports_menu(BotPermissions::all(true), BotLanguage::English).keyboard),
            (Rows{{"sales:7:a:0"}, {"inv:low:0"}, {"report_pdf:phones:all"}, {"top:30:0"}, {"rep:open:0"}, {"menu"}}));
}

TEST(BotMenus, TextsAndLabelsFollowTheLanguage) {
  const auto cashier = notifications::build_main_menu(BotPermissions::all(true), BotRole::Cashier, BotLanguage::French);
  EXPECT_TRUE(cashier.text.ends_with("\n\n<b>🧾 Caissier</b>")) << cashier.text;
  EXPECT_TRUE(cashier.text.starts_with("🛍️ <b>Brantel POS · Menu</b>\n━━━━━━━━━━━━━━━━━━━━\nChoisissez"));
  EXPECT_EQ(cashier.keyboard[0][0].label, "📊 Aujourd'hui");
  const auto arabic = notifications::build_main_menu(BotPermissions::all(true), BotRole::Owner, BotLanguage::Arabic);
  EXPECT_EQ(arabic.keyboard.back()[1].label, "🌐 اللغة");
  const auto picker = notifications::language_picker_keyboard(BotLanguage::Arabic);
  ASSERT_EQ(picker.size(), 4u);
  EXPECT_EQ(picker[0][0].label, "🇬🇧 English");
  EXPECT_EQ(picker[3][0].label, "⬅️ الرجوع للقائمة");
  EXPECT_EQ(json::to_text(notifications::build_inline_keyboard(notifications::back_to_menu_keyboard(BotLanguage::French))),
            R"({"inline_keyboard":[[{"callback_data":"menu","text":"⬅️ Retour au menu"}]]})");
}

class ChatLookups : public BotLoopTest {};

TEST_F(ChatLookups, LanguageAndPermissionsOfAChat) {
  ASSERT_TRUE(db::write_setting(*db_, "notif_default_bot_language", "fr"));
  add_channel({.label = "es", .chat = "1", .language = "es"});
  add_channel({.label = "blank", .chat = "2", .language = "  "});
  add_channel({.label = "ar", .chat = "3", .language = " AR "});
  add_channel({.label = "none", .chat = "4", .role = "manager"});
  add_channel({.label = "bad", .chat = "5", .permissions = "not json"});
  const auto entry = bot();
  EXPECT_EQ(notifications::chat_language(*db_, entry, "1"), BotLanguage::English);
  EXPECT_EQ(notifications::chat_language(*db_, entry, "2"), BotLanguage::French);
  EXPECT_EQ(notifications::chat_language(*db_, entry, "3"), BotLanguage::Arabic);
  EXPECT_EQ(notifications::chat_language(*db_, entry, "404"), BotLanguage::French);
  ASSERT_TRUE(db::write_setting(*db_, "notif_default_bot_language", "ar"));
  EXPECT_EQ(notifications::chat_language(*db_, entry, "4"), BotLanguage::Arabic);

  // Fail closed: the role's defaults when none are stored, no flag for a
  // column that does not read or a chat without a record.
  EXPECT_EQ(notifications::chat_permissions(entry, "4"), notifications::role_default_permissions(BotRole::Manager));
  EXPECT_EQ(notifications::chat_permissions(entry, "5"), BotPermissions::all(false));
  EXPECT_EQ(notifications::chat_permissions(entry, "404"), BotPermissions::all(false));
  EXPECT_EQ(notifications::chat_role(entry, "4"), BotRole::Manager);
}

TEST_F(ChatLookups, ChatWithUnreadablePermissionsSeesOnlyHelpAndLanguage) {
  add_channel({.permissions = "{\"query_sales\": 1}"});
  say(500, "/menu");
  const auto answers = sent();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].markup,
            R"({"inline_keyboard":[[{"callback_data":"help","text":"❓ Help"},{"callback_data":"language","text":"🌐 Language"}]]})");
  api_.clear_requests();
  say(500, "/today");
  EXPECT_EQ(sent_texts(), std::vector<std::string>{std::string(
                              notifications::text_in(notifications::kNotAllowedText, BotLanguage::English))});
}

}  // namespace
}  // namespace pos::test
