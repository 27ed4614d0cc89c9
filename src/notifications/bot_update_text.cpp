// A text message to one of the shop's bots. A paired chat talks in slash
// commands; any other chat can only pair itself by sending a pending
// channel's PIN, and gets no answer otherwise.
#include <algorithm>
#include <string>

#include "base/log.hpp"
#include "db/settings.hpp"
#include "db/value_helpers.hpp"
#include "json/writer.hpp"
#include "notifications/bot_menu.hpp"
#include "notifications/bot_update.hpp"
#include "notifications/bot_update_numbers.hpp"
#include "notifications/channel_settings.hpp"
#include "notifications/channel_store.hpp"
#include "notifications/notification_service.hpp"
#include "notifications/report_credit.hpp"
#include "notifications/report_inventory.hpp"
#include "notifications/report_phone_list.hpp"
#include "notifications/report_repairs.hpp"
#include "notifications/report_sales_list.hpp"
#include "notifications/report_sales_summary.hpp"
#include "notifications/report_top_products.hpp"

namespace pos::notifications {
namespace {

auto bot_logger() { return log::target("app_lib::notifications::bot"); }
auto store_logger() { return log::target("app_lib::notifications::store"); }

constexpr std::string_view kHtml = "HTML";

// The length in bytes of the white-space character at the start of `text`,
// 0 when it starts with anything else.
std::size_t leading_space_length(std::string_view text) {
  for (std::size_t length = 1; length <= std::min<std::size_t>(4, text.size()); ++length)
    if (db::trim_unicode(text.substr(0, length)).empty()) return length;
  return 0;
}

struct Command {
  std::string word;
  std::string arguments;
};

// "/today@shop_bot 30" -> {"today", "30"}.
Command parse_command(std::string_view trimmed) {
  while (!trimmed.empty() && trimmed.front() == '/') trimmed.remove_prefix(1);
  std::string_view word = trimmed;
  std::string_view arguments;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (const auto space = leading_space_length(trimmed.substr(i)); space > 0) {
      word = trimmed.substr(0, i);
      arguments = db::trim_unicode(trimmed.substr(i + space));
      break;
    }
  }
  if (const auto at = word.find('@'); at != std::string_view::npos) word = word.substr(0, at);
  return {db::ascii_lower(word), std::string(arguments)};
}

// /top's day count: 7 unless a strict signed number, then bounded to 1..365.
std::int32_t top_days(std::string_view arguments) {
  const auto days = read_signed32(arguments);
  if (!days) return 7;
  return std::clamp<std::int32_t>(*days, 1, 365);
}

class PairedChat {
 public:
  PairedChat(const BotContext& ctx, const BotEntry& bot, std::string chat_id)
      : ctx_(ctx),
        bot_(bot),
        chat_id_(std::move(chat_id)),
        permissions_(chat_permissions(bot, chat_id_)),
        language_(chat_language(ctx.db, bot, chat_id_)) {}

  void answer(const Command& command) {
    auto& db = ctx_.db;
    const auto& p = permissions_;
    const auto lang = language_;
    const auto& w = command.word;
    if (w == "help") return send_with_back_button(ctx_, bot_, chat_id_, text_in(kHelpText, lang), lang);
    if (w == "lang" || w == "langue" || w == "language") return language_command(command.arguments);
    if (w == "today") return with_back(p.query_sales, [&] { return today_report(db, lang, ctx_.now()); });
    if (w == "yesterday") return with_back(p.query_sales, [&] { return yesterday_report(db, lang, ctx_.now()); });
    if (w == "week") return with_back(p.query_sales, [&] { return period_report(db, 7, lang); });
    if (w == "month") return with_back(p.query_sales, [&] { return period_report(db, 30, lang); });
    if (w == "sales") return with_keyboard(p.query_sales, [&] { return sales_list_page(db, 'a', 7, 0, lang); });
    if (w == "top")
      return with_back(p.query_top, [&] { return top_products_text(db, top_days(command.arguments), lang); });
    if (w == "inventory") return with_back(p.query_inventory, [&] { return build_inventory_snapshot(db, lang); });
    if (w == "lowstock") return with_back(p.query_lowstock, [&] { return build_low_stock_report(db, lang); });
    if (w == "phone" || w == "phones")
      return with_keyboard(p.query_inventory, [&] {
        if (!command.arguments.empty()) return search_phones(db, command.arguments, p.download_pdfs, lang);
        return build_phone_list(db, PhoneListFilter::All, 0, lang);
      });
    if (w == "credit") return with_keyboard(p.query_credit, [&] { return build_credit_overview(db, lang); });
    if (w == "repairs" || w == "workshop")
      return with_keyboard(p.query_repairs, [&] { return build_repair_list(db, RepairListKind::Open, 0, lang); });
    if (w == "reports" || w == "pdf") {
      if (!p.download_pdfs) return refuse();
      const auto menu = build_reports_menu(p, lang);
      (void)ctx_.client.send_message(bot_.token, chat_id_, menu.text, kHtml, build_inline_keyboard(menu.keyboard),
                                     true);
      return;
    }
    send_main_menu(ctx_, bot_, chat_id_, p, lang);  // "start", "menu" and every other word
  }

 private:
  void refuse() { send_with_back_button(ctx_, bot_, chat_id_, text_in(kNotAllowedText, language_), language_); }

  template <class Build>
  void with_back(bool allowed, Build&& build) {
    if (!allowed) return refuse();
    send_with_back_button(ctx_, bot_, chat_id_, build(), language_);
  }

  template <class Build>
  void with_keyboard(bool allowed, Build&& build) {
    if (!allowed) return refuse();
    const ReportReply reply = build();
    (void)ctx_.client.send_message(bot_.token, chat_id_, reply.text, kHtml, reply.reply_markup, true);
  }

  void language_command(std::string_view arguments) {
    const std::string code = db::ascii_lower(arguments);
    if (code.empty()) {
      (void)ctx_.client.send_message(bot_.token, chat_id_, text_in(kLanguagePromptText, language_), kHtml,
                                     build_inline_keyboard(language_picker_keyboard(language_)), true);
      return;
    }
    if (code == "en" || code == "fr" || code == "ar" || code == "es")
      return set_chat_language(ctx_, bot_, chat_id_, code, permissions_);
    (void)ctx_.client.send_message(bot_.token, chat_id_, text_in(kUnsupportedLanguageText, language_), kHtml,
                                   std::nullopt, true);
  }

  const BotContext& ctx_;
  const BotEntry& bot_;
  std::string chat_id_;
  BotPermissions permissions_;
  BotLanguage language_;
};

BotLanguage pairing_language(const BotContext& ctx, const NotificationChannel& channel) {
  if (channel.language) return parse_bot_language(*channel.language);
  const auto stored = db::read_setting(ctx.db, kDefaultBotLanguageSetting);
  if (stored && *stored) return parse_bot_language(**stored);
  return BotLanguage::English;
}

// Pairs `chat_id` with the first pending channel whose PIN the text carries.
void pair_chat(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, std::string_view text) {
  for (const auto& channel : bot.pending_channels) {
    if (!channel.verification_pin || !matches_pairing_code(text, *channel.verification_pin, bot.bot_username))
      continue;
    const auto language = pairing_language(ctx, channel);
    const auto pairing_failed = [&](const Error& error) {
      bot_logger()->warn("notifications: pairing channel#{} failed: {}", channel.id, error.message);
    };
    // The bot set may be a pass old: whether the chat already has a channel
    // of this bot is read from the database.
    const auto channels = list_channels(ctx.db);
    if (!channels) {
      pairing_failed(channels.error());
      continue;
    }
    if (has_pairing_conflict(*channels, channel.id, bot.bot_username, chat_id)) {
      (void)ctx.client.send_text(bot.token, chat_id, text_in(kAlreadyPairedText, language), kHtml, true);
      continue;
    }
    if (auto activated = activate_channel(ctx.db, channel.id, chat_id); !activated) {
      pairing_failed(activated.error());
      continue;
    }
    if (auto seeded = ensure_default_rule(ctx.db, channel.id); !seeded) {
      pairing_failed(seeded.error());
      continue;
    }
    if (ctx.emit) {
      json::Object payload;
      payload.set("channel_id", json::Value(channel.id));
      payload.set("status", json::Value("active"));
      ctx.emit("notifications:channel_updated", json::to_text(json::Value(std::move(payload))));
    }
    const auto sent = ctx.client.send_text(bot.token, chat_id, text_in(kPairingConfirmationText, language), kHtml, true);
    if (!sent)
      store_logger()->warn("notifications: confirmation send failed for channel#{}: {}", channel.id,
                           display_text(sent.error()));
    store_logger()->info("notifications: verified channel#{} chat={}", channel.id, chat_id);
    return;
  }
}

}  // namespace

void handle_text_message(const BotContext& ctx, const BotEntry& bot, const Message& message) {
  if (!message.text) return;
  const std::string chat_id = std::to_string(message.chat.id);
  const bool paired = std::find(bot.active_chats.begin(), bot.active_chats.end(), chat_id) != bot.active_chats.end();
  if (!paired) return pair_chat(ctx, bot, chat_id, *message.text);
  PairedChat chat(ctx, bot, chat_id);
  const auto trimmed = db::trim_unicode(*message.text);
  if (trimmed.empty()) return;
  chat.answer(parse_command(trimmed));
}

}  // namespace pos::notifications
