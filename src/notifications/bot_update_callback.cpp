// A press of an inline button: answer the press, check that the chat is a
// paired chat of this bot, then route the data to a page, a document or an
// approval decision. The first matching form decides; anything unknown shows
// the main menu.
#include <string>

#include "base/log.hpp"
#include "notifications/bot_approval.hpp"
#include "notifications/bot_document.hpp"
#include "notifications/bot_menu.hpp"
#include "notifications/bot_update.hpp"
#include "notifications/bot_update_parsers.hpp"
#include "notifications/report_credit.hpp"
#include "notifications/report_inventory.hpp"
#include "notifications/report_phone_card.hpp"
#include "notifications/report_phone_list.hpp"
#include "notifications/report_repairs.hpp"
#include "notifications/report_sales_list.hpp"
#include "notifications/report_sales_summary.hpp"
#include "notifications/report_top_products.hpp"

namespace pos::notifications {
namespace {

auto logger() { return log::target("app_lib::notifications::bot"); }

constexpr std::string_view kHtml = "HTML";

// Everything one press is decided from.
struct Press {
  const BotContext& ctx;
  const BotEntry& bot;
  std::string chat_id;
  std::int64_t message_id = 0;
  std::string data;
  BotPermissions permissions;
  BotRole role = BotRole::Owner;
  BotLanguage language = BotLanguage::English;
};

json::Value markup(const InlineKeyboard& keyboard) { return build_inline_keyboard(keyboard); }

// Answers that replace the pressed message (debug line on a failed edit).
void show(const Press& press, std::string_view text, const json::Value& keyboard) {
  edit_or_send(press.ctx, press.bot, press.chat_id, press.message_id, text, keyboard, "");
}
void show(const Press& press, const ReportReply& reply) { show(press, reply.text, reply.reply_markup); }
// The paged answers: edit or send, without a log line.
void page(const Press& press, const ReportReply& reply) {
  edit_or_send(press.ctx, press.bot, press.chat_id, press.message_id, reply.text, reply.reply_markup);
}

void show_main_menu(const Press& press) {
  const auto menu = build_main_menu(press.permissions, press.role, press.language);
  show(press, menu.text, markup(menu.keyboard));
}

void show_with_back(const Press& press, std::string_view text) {
  show(press, text, markup(back_to_menu_keyboard(press.language)));
}

// Runs `action` when every flag is held; otherwise sends the refusal text.
template <class Action>
void guarded(const Press& press, std::initializer_list<bool> flags, Action&& action) {
  for (bool flag : flags) {
    if (!flag) {
      send_not_allowed(press.ctx, press.bot, press.chat_id, press.language);
      return;
    }
  }
  action();
}

bool route_prefixed(const Press& press) {
  const auto& p = press.permissions;
  const std::string_view data = press.data;
  auto& db = press.ctx.db;
  if (data.starts_with("ra:")) {
    decide_from_bot(press.ctx, press.bot, {press.chat_id, press.message_id, data, press.role, p, press.language});
    return true;
  }
  if (data.starts_with("sale_items:")) {
    guarded(press, {p.query_sale_items}, [&] {
      const auto id = data_id_after(data, "sale_items:");
      (void)press.ctx.client.send_message(press.bot.token, press.chat_id,
                                          sale_items_report(db, id, press.language), kHtml,
                                          sale_items_keyboard(id, p.download_pdfs, press.language), true);
    });
    return true;
  }
  if (data == "noop") return true;
  if (data.starts_with("credit_tx:")) {
    guarded(press, {p.query_credit}, [&] {
      const auto text = build_credit_history(db, data_id_after(data, "credit_tx:"), press.language);
      edit_or_send(press.ctx, press.bot, press.chat_id, press.message_id, text,
                   credit_history_keyboard(press.language), " (credit_tx)");
    });
    return true;
  }
  if (data.starts_with("lang_pick:")) {
    set_chat_language(press.ctx, press.bot, press.chat_id, data.substr(std::string_view("lang_pick:").size()),
                      p);
    return true;
  }
  if (data.starts_with("receipt_pdf:")) {
    guarded(press, {p.download_pdfs, p.query_sale_items},
            [&] { send_document_for(press.ctx, press.bot, press.chat_id, data, p, press.language); });
    return true;
  }
  for (std::string_view prefix : {"phone_pdf:", "phone_contract_pdf:", "phone_image:", "phone_contract_image:",
                                  "report_pdf:"}) {
    if (data.starts_with(prefix)) {
      guarded(press, {p.download_pdfs},
              [&] { send_document_for(press.ctx, press.bot, press.chat_id, data, p, press.language); });
      return true;
    }
  }
  if (data.starts_with("phone_view:")) {
    guarded(press, {p.query_inventory}, [&] {
      page(press, build_phone_detail(db, data_id_after(data, "phone_view:"), p.download_pdfs, press.language));
    });
    return true;
  }
  return false;
}

bool route_fields(const Press& press) {
  const auto& p = press.permissions;
  auto& db = press.ctx.db;
  if (const auto phones = parse_phones_data(press.data)) {
    guarded(press, {p.query_inventory},
            [&] { page(press, build_phone_list(db, phones->filter, phones->page, press.language)); });
    return true;
  }
  if (const auto sales = parse_sales_data(press.data)) {
    guarded(press, {p.query_sales},
            [&] { page(press, sales_list_page(db, sales->mode, sales->days, sales->page, press.language)); });
    return true;
  }
  if (const auto inv = parse_inv_data(press.data)) {
    guarded(press, {p.query_inventory},
            [&] { page(press, build_inventory_list(db, inv->kind, inv->page, press.language)); });
    return true;
  }
  if (const auto top = parse_top_data(press.data)) {
    guarded(press, {p.query_top}, [&] { page(press, top_products_page(db, top->days, top->page, press.language)); });
    return true;
  }
  if (const auto rep = parse_rep_data(press.data)) {
    guarded(press, {p.query_repairs},
            [&] { page(press, build_repair_list(db, rep->kind, rep->page, press.language)); });
    return true;
  }
  return false;
}

void route_named(const Press& press) {
  const auto& p = press.permissions;
  const auto lang = press.language;
  const std::string_view data = press.data;
  auto& db = press.ctx.db;
  if (data == "help") return show_with_back(press, text_in(kHelpText, lang));
  if (data == "language")
    return show(press, text_in(kLanguagePromptText, lang), markup(language_picker_keyboard(lang)));
  if (data == "today")
    return guarded(press, {p.query_sales}, [&] { show_with_back(press, today_report(db, lang, press.ctx.now())); });
  if (data == "yesterday")
    return guarded(press, {p.query_sales},
                   [&] { show_with_back(press, yesterday_report(db, lang, press.ctx.now())); });
  if (data == "week")
    return guarded(press, {p.query_sales}, [&] { show_with_back(press, period_report(db, 7, lang)); });
  if (data == "month")
    return guarded(press, {p.query_sales}, [&] { show_with_back(press, period_report(db, 30, lang)); });
  if (data == "sales")
    return guarded(press, {p.query_sales}, [&] { show(press, sales_list_page(db, 'a', 7, 0, lang)); });
  if (data == "top") return guarded(press, {p.query_top}, [&] { show(press, top_products_page(db, 7, 0, lang)); });
  if (data == "inventory")
    return guarded(press, {p.query_inventory},
                   [&] { show(press, build_inventory_snapshot(db, lang), inventory_keyboard(lang)); });
  if (data == "inv_items")
    return guarded(press, {p.query_inventory}, [&] {
      show(press, text_in(kInventoryItemsPromptText, lang), inventory_items_keyboard(lang));
    });
  for (const auto& [name, kind] : {std::pair{"inv_items_low", InventoryListKind::Low},
                                   std::pair{"inv_items_out", InventoryListKind::Out},
                                   std::pair{"inv_items_healthy", InventoryListKind::Healthy}}) {
    if (data == name)
      return guarded(press, {p.query_inventory}, [&] { show(press, build_inventory_list(db, kind, 0, lang)); });
  }
  if (data == "lowstock")
    return guarded(press, {p.query_lowstock}, [&] { show_with_back(press, build_low_stock_report(db, lang)); });
  if (data == "credit") return guarded(press, {p.query_credit}, [&] { show(press, build_credit_overview(db, lang)); });
  if (data == "repairs")
    return guarded(press, {p.query_repairs},
                   [&] { show(press, build_repair_list(db, RepairListKind::Open, 0, lang)); });
  if (data == "phones")
    return guarded(press, {p.query_inventory},
                   [&] { show(press, build_phone_list(db, PhoneListFilter::All, 0, lang)); });
  if (data == "reports")
    return guarded(press, {p.download_pdfs}, [&] {
      const auto menu = build_reports_menu(p, lang);
      show(press, menu.text, markup(menu.keyboard));
    });
  show_main_menu(press);  // "menu" and every unknown data
}

}  // namespace

void edit_or_send(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, std::int64_t message_id,
                  std::string_view text, const std::optional<json::Value>& keyboard,
                  std::optional<std::string_view> failure_log) {
  if (message_id >= 1) {
    const auto edited = ctx.client.edit_message_text(bot.token, chat_id, message_id, text, kHtml, keyboard);
    if (edited) return;
    if (failure_log)
      logger()->debug("notifications: editMessageText{} failed ({}); sending fresh", *failure_log,
                      display_text(edited.error()));
  }
  (void)ctx.client.send_message(bot.token, chat_id, text, kHtml, keyboard, true);
}

void handle_bot_update(const BotContext& ctx, const BotEntry& bot, const CallbackQuery& query) {
  (void)ctx.client.answer_callback_query(bot.token, query.id, std::nullopt);
  const std::string chat_id = query.message ? std::to_string(query.message->chat.id) : std::string("0");
  const bool paired = std::find(bot.active_chats.begin(), bot.active_chats.end(), chat_id) != bot.active_chats.end();
  if (!paired || !query.data) return;
  const Press press{ctx,
                    bot,
                    chat_id,
                    query.message ? query.message->message_id : 0,
                    *query.data,
                    chat_permissions(bot, chat_id),
                    chat_role(bot, chat_id),
                    chat_language(ctx.db, bot, chat_id)};
  if (route_prefixed(press) || route_fields(press)) return;
  route_named(press);
}

}  // namespace pos::notifications
