// What every report of the bot shares: the money text, the currency code, the
// escaping of free texts, the shortening of long names, the day phrases, the
// summary templates, the shared labels, the paging row and the conversion of
// a report's buttons into reply markup. Plain functions without state; only
// report_currency touches the database.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "json/value.hpp"
#include "notifications/bot_labels.hpp"

namespace pos::notifications {

// One button of a report: the label shown (plain text) and its callback data.
struct ReportButton {
  std::string label;
  std::string data;
  friend bool operator==(const ReportButton&, const ReportButton&) = default;
};
using ReportButtonRow = std::vector<ReportButton>;
using ReportButtonRows = std::vector<ReportButtonRow>;

// A report that carries buttons: the HTML text and its reply markup.
struct ReportReply {
  std::string text;
  json::Value reply_markup;
};

// Sign, digits grouped by "," in threes, ".", two-digit cents. The amount is
// rounded to whole cents first (0.999 gives 1.00, -0.001 gives 0.00); NaN
// reads as 0 and the integer part saturates at the largest 64-bit value.
std::string format_amount(double amount);

// The setting "currency_code" as stored (an empty text too); "DZD" when it is
// absent or cannot be read. Takes the database lock itself.
std::string report_currency(db::Database& db);

// "&", "<" and ">" as entities; everything else unchanged.
std::string escape_bot_html(std::string_view text);
// escape_bot_html, and for Arabic wrapped in U+2068 ... U+2069.
std::string isolate_bot_text(BotLanguage lang, std::string_view text);
// The text when it has at most `limit` characters, else its first limit-1
// characters and "…".
std::string shorten_label(std::string_view text, std::size_t limit);

std::string last_n_days_label(BotLanguage lang, std::int32_t n);
std::string n_days_label(BotLanguage lang, std::int32_t n);

std::string today_summary_text(BotLanguage lang, std::string_view date, std::int64_t sales, std::int64_t items,
                               std::string_view revenue, std::string_view currency, std::string_view average);
std::string period_summary_text(BotLanguage lang, std::string_view label, std::int64_t sales, std::int64_t items,
                                std::string_view revenue, std::string_view profit, std::string_view currency,
                                std::string_view average);
std::string low_stock_line_text(BotLanguage lang, std::string_view marker, std::string_view name, std::int32_t left,
                                std::int32_t minimum);

// Period title of a report without a day limit.
std::string all_time_label(BotLanguage lang);
// Period button without a day limit ("All" / "Tout" / "الكل").
std::string all_period_label(BotLanguage lang);
ReportButton pdf_button(std::string data);
// "⬅️ Back to menu" with callback data "menu".
ReportButton back_to_menu_button(BotLanguage lang);

// "⚠️ DB error: {error}" in the language.
std::string db_error_text(BotLanguage lang, std::string_view error);
// The database-error text with the back-to-menu button alone.
ReportReply db_error_reply(BotLanguage lang, std::string_view error);

// Previous arrow (when page > 0), "{page+1}/{pages}" with "noop", next arrow
// (when page+1 < pages); arrows carry prefix + page number.
ReportButtonRow paging_row(std::uint64_t page, std::uint64_t pages, std::string_view prefix);

// {"inline_keyboard": [[{"text", "callback_data"}, ...], ...]}.
json::Value build_report_keyboard(const ReportButtonRows& rows);

// The page count for `total` items of `page_size` a page (at least 1), and the
// requested page lowered to the last one.
struct PageWindow {
  std::uint64_t page = 0;
  std::uint64_t pages = 1;
};
PageWindow page_window(std::int64_t total, std::uint64_t page_size, std::uint64_t requested);

// The text with every trailing line break removed.
void trim_trailing_newlines(std::string& text);

}  // namespace pos::notifications
