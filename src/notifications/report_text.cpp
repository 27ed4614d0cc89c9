#include "notifications/report_text.hpp"

#include <fmt/format.h>

#include "checkout/sale_notifications.hpp"
#include "db/value_helpers.hpp"

namespace pos::notifications {
namespace {

bool starts_character(unsigned char byte) { return (byte & 0xC0) != 0x80; }

std::string grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

std::string format_amount(double amount) {
  // Whole cents first, by the one cents rule, so that 0.999 reads 1.00 and
  // no sign is shown for an amount that rounds to zero.
  const std::int64_t cents = db::amount_to_cents(amount);
  const std::uint64_t magnitude =
      cents < 0 ? static_cast<std::uint64_t>(-(cents + 1)) + 1 : static_cast<std::uint64_t>(cents);
  return fmt::format("{}{}.{:02}", cents < 0 ? "-" : "", grouped(magnitude / 100), magnitude % 100);
}

std::string report_currency(db::Database& db) { return checkout::shop_currency_code(db); }

std::string escape_bot_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string isolate_bot_text(BotLanguage lang, std::string_view text) {
  if (lang == BotLanguage::Arabic) return "\u2068" + escape_bot_html(text) + "\u2069";
  return escape_bot_html(text);
}

std::string shorten_label(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (unsigned char byte : text) count += starts_character(byte) ? 1 : 0;
  if (count <= limit) return std::string(text);
  if (limit == 0) return {};
  std::size_t kept = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    if (starts_character(static_cast<unsigned char>(text[end]))) {
      if (kept == limit - 1) break;
      ++kept;
    }
  }
  return std::string(text.substr(0, end)) + "…";
}

std::string n_days_label(BotLanguage lang, std::int32_t n) {
  switch (lang) {
    case BotLanguage::French: return fmt::format("{} jours", n);
    case BotLanguage::Arabic:
      if (n == 1) return "يوم واحد";
      if (n == 2) return "يومين";
      if (n >= 3 && n <= 10) return fmt::format("{} أيام", n);
      return fmt::format("{} يومًا", n);
    case BotLanguage::English: break;
  }
  return fmt::format("{} days", n);
}

std::string last_n_days_label(BotLanguage lang, std::int32_t n) {
  switch (lang) {
    case BotLanguage::French: return fmt::format("{} derniers jours", n);
    case BotLanguage::Arabic:
      if (n == 1) return "آخر يوم";
      if (n == 2) return "آخر يومين";
      return "آخر " + n_days_label(lang, n);
    case BotLanguage::English: break;
  }
  return fmt::format("Last {} days", n);
}

std::string today_summary_text(BotLanguage lang, std::string_view date, std::int64_t sales, std::int64_t items,
                               std::string_view revenue, std::string_view currency, std::string_view average) {
  return day_summary_text(lang, pick_text(lang, "📊 <b>Today", "📊 <b>Aujourd'hui", "📊 <b>اليوم"), date, sales, items,
                          revenue, currency, average);
}

std::string period_summary_text(BotLanguage lang, std::string_view label, std::int64_t sales, std::int64_t items,
                                std::string_view revenue, std::string_view profit, std::string_view currency,
                                std::string_view average) {
  switch (lang) {
    case BotLanguage::French:
      return fmt::format(
          "📈 <b>{0}</b>\n{7}\n🧾 Ventes : <b>{1}</b>\n📦 Articles : <b>{2}</b>\n"
          "💰 Chiffre d'affaires : <b>{3} {5}</b>\n📊 Bénéfice (coûts connus) : <b>{4} {5}</b>\n"
          "⚖️ Panier moyen : <b>{6} {5}</b>",
          label, sales, items, revenue, profit, currency, average, kReportSeparator);
    case BotLanguage::Arabic:
      return fmt::format(
          "📈 <b>{0}</b>\n{7}\n🧾 المبيعات: <b>{1}</b>\n📦 القطع: <b>{2}</b>\n"
          "💰 رقم الأعمال: <b>{3} {5}</b>\n📊 الربح (حسب التكلفة): <b>{4} {5}</b>\n"
          "⚖️ متوسط الفاتورة: <b>{6} {5}</b>",
          label, sales, items, revenue, profit, currency, average, kReportSeparator);
    case BotLanguage::English: break;
  }
  return fmt::format(
      "📈 <b>{0}</b>\n{7}\n🧾 Sales: <b>{1}</b>\n📦 Items: <b>{2}</b>\n"
      "💰 Revenue: <b>{3} {5}</b>\n📊 Profit (costed): <b>{4} {5}</b>\n⚖️ Avg ticket: <b>{6} {5}</b>",
      label, sales, items, revenue, profit, currency, average, kReportSeparator);
}

std::string low_stock_line_text(BotLanguage lang, std::string_view marker, std::string_view name, std::int32_t left,
                                std::int32_t minimum) {
  switch (lang) {
    case BotLanguage::French: return fmt::format("{} {} — <b>{}</b> restants (min {})\n", marker, name, left, minimum);
    case BotLanguage::Arabic:
      return fmt::format("{} {} — <b>{}</b> متبقي (الحد الأدنى {})\n", marker, name, left, minimum);
    case BotLanguage::English: break;
  }
  return fmt::format("{} {} — <b>{}</b> left (min {})\n", marker, name, left, minimum);
}

std::string all_time_label(BotLanguage lang) {
  return std::string(pick_text(lang, "All time", "Depuis le début", "كل المدة"));
}

std::string all_period_label(BotLanguage lang) { return std::string(pick_text(lang, "All", "Tout", "الكل")); }

ReportButton pdf_button(std::string data) { return {"📄 PDF", std::move(data)}; }

ReportButton back_to_menu_button(BotLanguage lang) {
  return {std::string(
              pick_text(lang, "⬅️ Back to menu", "⬅️ Retour au menu", "⬅️ الرجوع للقائمة")),
          "menu"};
}

std::string db_error_text(BotLanguage lang, std::string_view error) {
  return fmt::format("{}{}",
                     pick_text(lang, "⚠️ DB error: ", "⚠️ Erreur de base de données : ",
                               "⚠️ خطأ في قاعدة البيانات: "),
                     error);
}

ReportReply db_error_reply(BotLanguage lang, std::string_view error) {
  return {db_error_text(lang, error), build_report_keyboard({{back_to_menu_button(lang)}})};
}

ReportButtonRow paging_row(std::uint64_t page, std::uint64_t pages, std::string_view prefix) {
  ReportButtonRow row;
  if (page > 0) row.push_back({"⬅️", fmt::format("{}{}", prefix, page - 1)});
  row.push_back({fmt::format("{}/{}", page + 1, pages), "noop"});
  if (page + 1 < pages) row.push_back({"➡️", fmt::format("{}{}", prefix, page + 1)});
  return row;
}

json::Value build_report_keyboard(const ReportButtonRows& rows) {
  json::Array keyboard;
  keyboard.reserve(rows.size());
  for (const auto& row : rows) {
    json::Array buttons;
    buttons.reserve(row.size());
    for (const auto& button : row) {
      buttons.push_back(json::Value::object({{"text", button.label}, {"callback_data", button.data}}));
    }
    keyboard.emplace_back(std::move(buttons));
  }
  return json::Value::object({{"inline_keyboard", json::Value(std::move(keyboard))}});
}

PageWindow page_window(std::int64_t total, std::uint64_t page_size, std::uint64_t requested) {
  const std::uint64_t count = total < 0 ? 0 : static_cast<std::uint64_t>(total);
  PageWindow window;
  window.pages = count / page_size + (count % page_size != 0 ? 1 : 0);
  if (window.pages == 0) window.pages = 1;
  window.page = requested < window.pages ? requested : window.pages - 1;
  return window;
}

void trim_trailing_newlines(std::string& text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
}

}  // namespace pos::notifications
