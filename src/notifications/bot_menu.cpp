#include "notifications/bot_menu.hpp"

#include "base/log.hpp"
#include "db/settings.hpp"
#include "db/value_helpers.hpp"
#include "notifications/channel_store.hpp"

namespace pos::notifications {
namespace {

auto logger() { return log::target("app_lib::notifications::bot"); }

constexpr std::string_view kHtml = "HTML";

struct MenuButton {
  int row;
  BotTexts label;
  std::string_view data;
  bool BotPermissions::*flag;  // none: always shown
};

const MenuButton kMainMenuButtons[] = {
    {1, {"📊 Today", "📊 Aujourd'hui", "📊 اليوم"}, "today", &BotPermissions::query_sales},
    {1, {"🗓 Yesterday", "🗓 Hier", "🗓 الأمس"}, "yesterday", &BotPermissions::query_sales},
    {2, {"📈 Last 7 days", "📈 7 derniers jours", "📈 آخر 7 أيام"}, "week", &BotPermissions::query_sales},
    {2, {"📉 Last 30 days", "📉 30 derniers jours", "📉 آخر 30 يومًا"}, "month", &BotPermissions::query_sales},
    {3, {"🧾 Recent sales", "🧾 Ventes récentes", "🧾 المبيعات الأخيرة"}, "sales", &BotPermissions::query_sales},
    {3, {"🏆 Top products", "🏆 Meilleurs produits", "🏆 أفضل المنتجات"}, "top", &BotPermissions::query_top},
    {4, {"📦 Inventory", "📦 Stock", "📦 المخزون"}, "inventory", &BotPermissions::query_inventory},
    {4, {"⚠️ Low stock", "⚠️ Stock bas", "⚠️ مخزون منخفض"}, "lowstock", &BotPermissions::query_lowstock},
    {5, {"💳 Credit", "💳 Crédit", "💳 الديون"}, "credit", &BotPermissions::query_credit},
    {6, {"🛠️ Repair queue", "🛠️ File des réparations", "🛠️ قائمة التصليحات"}, "repairs", &BotPermissions::query_repairs},
    {7, {"📱 Registered phones", "📱 Téléphones enregistrés", "📱 الهواتف المسجلة"}, "phones:all:0", &BotPermissions::query_inventory},
    {8, {"📄 Reports & PDF", "📄 Rapports et PDF", "📄 التقارير وملفات PDF"}, "reports", &BotPermissions::download_pdfs},
    {9, {"❓ Help", "❓ Aide", "❓ مساعدة"}, "help", nullptr},
    {9, {"🌐 Language", "🌐 Langue", "🌐 اللغة"}, "language", nullptr},
};

const MenuButton kReportsMenuButtons[] = {
    {1, {"📈 Sales report", "📈 Rapport des ventes", "📈 تقرير المبيعات"}, "sales:7:a:0", &BotPermissions::query_sales},
    {2, {"📦 Inventory report", "📦 Rapport de stock", "📦 تقرير المخزون"}, "inv:low:0", &BotPermissions::query_inventory},
    {3, {"📱 Phones catalog (PDF)", "📱 Catalogue téléphones (PDF)", "📱 سجل الهواتف (PDF)"}, "report_pdf:phones:all", &BotPermissions::query_inventory},
    {4, {"🏆 Top products", "🏆 Produits les plus vendus", "🏆 المنتجات الأكثر مبيعاً"}, "top:30:0", &BotPermissions::query_top},
    {5, {"🛠️ Workshop report", "🛠️ Rapport de l’atelier", "🛠️ تقرير الورشة"}, "rep:open:0", &BotPermissions::query_repairs},
};

const BotTexts kBackToMenuLabel = {"⬅️ Back to menu", "⬅️ Retour au menu", "⬅️ الرجوع للقائمة"};

bool shown(const MenuButton& button, const BotPermissions& permissions) {
  return button.flag == nullptr || permissions.*(button.flag);
}

InlineButton back_button(BotLanguage language) { return {std::string(text_in(kBackToMenuLabel, language)), "menu"}; }

}  // namespace

MenuPage build_main_menu(const BotPermissions& permissions, BotRole role, BotLanguage language) {
  MenuPage page;
  page.text = std::string(text_in(kMainMenuTitle, language)) + "\n\n<b>" +
              channel_role_label(language, bot_role_text(role)) + "</b>";
  int current_row = 0;
  for (const auto& button : kMainMenuButtons) {
    if (!shown(button, permissions)) continue;
    if (page.keyboard.empty() || button.row != current_row) page.keyboard.emplace_back();
    current_row = button.row;
    page.keyboard.back().push_back({std::string(text_in(button.label, language)), std::string(button.data)});
  }
  return page;
}

MenuPage build_reports_menu(const BotPermissions& permissions, BotLanguage language) {
  MenuPage page;
  page.text = std::string(text_in(kReportsMenuText, language));
  for (const auto& button : kReportsMenuButtons)
    if (shown(button, permissions))
      page.keyboard.push_back({{std::string(text_in(button.label, language)), std::string(button.data)}});
  page.keyboard.push_back({back_button(language)});
  return page;
}

InlineKeyboard back_to_menu_keyboard(BotLanguage language) { return {{back_button(language)}}; }

InlineKeyboard language_picker_keyboard(BotLanguage language) {
  return {{{"🇬🇧 English", "lang_pick:en"}},
          {{"🇫🇷 Français", "lang_pick:fr"}},
          {{"🇸🇦 العربية", "lang_pick:ar"}},
          {back_button(language)}};
}

const NotificationChannel* chat_channel(const BotEntry& bot, std::string_view chat_id) {
  const auto found = bot.chat_channels.find(std::string(chat_id));
  return found == bot.chat_channels.end() ? nullptr : &found->second;
}

BotPermissions chat_permissions(const BotEntry& bot, std::string_view chat_id) {
  const auto* channel = chat_channel(bot, chat_id);
  return channel != nullptr ? channel_effective_permissions(*channel) : BotPermissions::all(false);
}

BotRole chat_role(const BotEntry& bot, std::string_view chat_id) {
  const auto* channel = chat_channel(bot, chat_id);
  return channel != nullptr ? channel->role : BotRole::Owner;
}

BotLanguage chat_language(db::Database& db, const BotEntry& bot, std::string_view chat_id) {
  const auto* channel = chat_channel(bot, chat_id);
  if (channel != nullptr && channel->language && !db::trim_unicode(*channel->language).empty())
    return parse_bot_language(*channel->language);
  const auto stored = db::read_setting(db, "notif_default_bot_language");
  if (!stored || !*stored) return BotLanguage::English;
  return parse_bot_language(**stored);
}

void send_main_menu(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id,
                    const BotPermissions& permissions, BotLanguage language) {
  const auto menu = build_main_menu(permissions, chat_role(bot, chat_id), language);
  const auto sent =
      ctx.client.send_message(bot.token, chat_id, menu.text, kHtml, build_inline_keyboard(menu.keyboard), true);
  if (!sent) logger()->warn("notifications: send_menu failed: {}", display_text(sent.error()));
}

void send_with_back_button(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id,
                           std::string_view text, BotLanguage language) {
  (void)ctx.client.send_message(bot.token, chat_id, text, kHtml,
                                build_inline_keyboard(back_to_menu_keyboard(language)), true);
}

void send_not_allowed(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, BotLanguage language) {
  (void)ctx.client.send_message(bot.token, chat_id, text_in(kNotAllowedText, language), kHtml, std::nullopt, true);
}

void set_chat_language(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, std::string_view code,
                       const BotPermissions& permissions) {
  const auto* channel = chat_channel(bot, chat_id);
  if (channel == nullptr) return;
  if (auto stored = set_channel_language(ctx.db, channel->id, std::string(code)); !stored) {
    logger()->warn("notifications: set_language failed for chat {}: {}", chat_id, stored.error().message);
    return;
  }
  const BotLanguage language = parse_bot_language(std::string(code));
  (void)ctx.client.send_message(bot.token, chat_id, text_in(kLanguageConfirmationText, language), kHtml,
                                std::nullopt, true);
  send_main_menu(ctx, bot, chat_id, permissions, language);
}

}  // namespace pos::notifications
