// The small trilingual texts of the bot's replies and reports (English,
// French, Arabic): label lookups that turn a stored key into a display label,
// formatters that lay out one fixed line or header around their arguments, and
// the reading of a language code. No state, no failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos::notifications {

// The language of a chat, a document or a notification; its numeric value is
// the index into every table of three texts.
enum class DocumentLanguage : std::uint8_t { English = 0, French = 1, Arabic = 2 };
using BotLanguage = DocumentLanguage;

// The text of the language among three.
constexpr std::string_view pick_text(DocumentLanguage lang, std::string_view en, std::string_view fr,
                                     std::string_view ar) {
  switch (lang) {
    case DocumentLanguage::French: return fr;
    case DocumentLanguage::Arabic: return ar;
    case DocumentLanguage::English: break;
  }
  return en;
}

// No code gives English; otherwise the code trimmed of white space and
// lower-cased (ASCII): "fr" French, "ar" Arabic, anything else English.
DocumentLanguage parse_bot_language(std::optional<std::string_view> code);

// The line of twenty U+2501 under every report title.
inline constexpr std::string_view kReportSeparator = "━━━━━━━━━━━━━━━━━━━━";

// ---- label lookups (keys compared exactly) ----------------------------------

// "cash", "card", "credit"; absent or any other key is the all-payments label.
std::string payment_filter_label(DocumentLanguage lang, std::optional<std::string_view> key);
// English keeps every key; French and Arabic translate the known statuses.
std::string repair_status_label(DocumentLanguage lang, std::string_view key);
std::string credit_entry_kind_label(DocumentLanguage lang, std::string_view key);
std::string credit_account_status_label(DocumentLanguage lang, std::string_view key);
// "owner" and any unknown role read as the owner label.
std::string channel_role_label(DocumentLanguage lang, std::string_view key);

// ---- formatters ----------------------------------------------------------------

std::string phones_list_header(DocumentLanguage lang, std::string_view filter_key);
std::string workshop_list_header(DocumentLanguage lang, std::string_view group_key);
std::string sales_report_header(DocumentLanguage lang, std::string_view period, std::string_view payment);
std::string sale_row_line(DocumentLanguage lang, std::int64_t id, std::string_view when, std::string_view amount,
                          std::string_view currency, std::int64_t items, std::string_view payment);
std::string sale_items_header(DocumentLanguage lang, std::int64_t id, std::string_view time);
std::string total_line(DocumentLanguage lang, std::string_view amount, std::string_view currency);
std::string receipt_title(DocumentLanguage lang, std::int64_t id);
// One day's sales summary. `title` is the day's icon and name with the bold
// span opened ("📊 <b>Today"); the date closes it.
std::string day_summary_text(DocumentLanguage lang, std::string_view title, std::string_view date, std::int64_t sales,
                             std::int64_t items, std::string_view revenue, std::string_view currency,
                             std::string_view average);
std::string yesterday_summary_text(DocumentLanguage lang, std::string_view date, std::int64_t sales, std::int64_t items,
                                   std::string_view revenue, std::string_view currency, std::string_view average);
std::string inventory_snapshot_text(DocumentLanguage lang, std::int64_t products, std::int64_t units, std::int64_t low,
                                    std::int64_t out, std::string_view retail, std::string_view cost,
                                    std::string_view currency);
std::string low_stock_row_line(DocumentLanguage lang, std::string_view marker, std::string_view product,
                               std::int32_t stock, std::int32_t minimum);
std::string customer_credit_header(DocumentLanguage lang, std::uint64_t debtors, std::string_view total,
                                   std::string_view currency);
std::string credit_balance_lines(DocumentLanguage lang, std::string_view balance, std::string_view currency,
                                 std::string_view limit, std::string_view status);
std::string search_results_header(DocumentLanguage lang, std::string_view query, std::uint64_t found);
// The id with at least four digits, zero-padded.
std::string phone_not_found_text(DocumentLanguage lang, std::int64_t id);
std::string spec_sheet_caption(DocumentLanguage lang, std::string_view brand, std::string_view model,
                               std::string_view imei);
std::string purchase_contract_caption(DocumentLanguage lang, std::string_view brand, std::string_view model,
                                      std::string_view seller);

// Failure replies for a document that could not be produced: prefix + error.
std::string pdf_failed_text(DocumentLanguage lang, std::string_view error);
std::string spec_image_failed_text(DocumentLanguage lang, std::string_view error);
std::string contract_image_failed_text(DocumentLanguage lang, std::string_view error);

// "#PH-" numbering: the id in decimal, zero-padded to at least four digits.
std::string padded_registration_number(std::int64_t id);

}  // namespace pos::notifications
