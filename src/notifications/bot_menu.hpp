// The bot's menus and the texts every answer of the bot starts from: the
// main menu (buttons by the chat's flags), the reports menu, the language
// picker, the back-to-menu button, and the chat's permission set and language.
#pragma once

#include <string>
#include <string_view>

#include "notifications/bot_labels.hpp"
#include "notifications/bot_permissions.hpp"
#include "notifications/pairing_texts.hpp"
#include "notifications/poll_bot_set.hpp"
#include "notifications/telegram_client.hpp"

namespace pos::notifications {

inline std::string_view text_in(const BotTexts& texts, BotLanguage language) {
  return texts[static_cast<std::size_t>(language)];
}

extern const BotTexts kMainMenuTitle;
extern const BotTexts kReportsMenuText;
extern const BotTexts kLanguageConfirmationText;
extern const BotTexts kNotAllowedText;
extern const BotTexts kLanguagePromptText;
extern const BotTexts kHelpText;
extern const BotTexts kInventoryItemsPromptText;

struct MenuPage {
  std::string text;
  InlineKeyboard keyboard;
};

MenuPage build_main_menu(const BotPermissions& permissions, BotRole role, BotLanguage language);
MenuPage build_reports_menu(const BotPermissions& permissions, BotLanguage language);
InlineKeyboard back_to_menu_keyboard(BotLanguage language);
InlineKeyboard language_picker_keyboard(BotLanguage language);

// The chat's channel record in this pass's bot set, if any.
const NotificationChannel* chat_channel(const BotEntry& bot, std::string_view chat_id);
// Fails closed: the record's effective permissions; no record, no flag.
BotPermissions chat_permissions(const BotEntry& bot, std::string_view chat_id);
// The record's role; owner when the chat has no record (such a chat holds no
// flag, so the label grants nothing).
BotRole chat_role(const BotEntry& bot, std::string_view chat_id);
// The record's own language when set and not blank, else the bot-wide default
// setting (read at every call), else English.
BotLanguage chat_language(db::Database& db, const BotEntry& bot, std::string_view chat_id);

// Sends the main menu; a failed send is logged.
void send_main_menu(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id,
                    const BotPermissions& permissions, BotLanguage language);
// Sends an HTML text with the back-to-menu button; the outcome is dropped.
void send_with_back_button(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id,
                           std::string_view text, BotLanguage language);
// The refusal text as a new message, no keyboard; the outcome is dropped.
void send_not_allowed(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, BotLanguage language);
// Stores the chat's language and answers in it, then shows the main menu.
// A chat without a record, or a code the store refuses, changes nothing and
// gets no answer.
void set_chat_language(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, std::string_view code,
                       const BotPermissions& permissions);

}  // namespace pos::notifications
