#include "notifications/report_sales_list.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "db/statement.hpp"

namespace pos::notifications {
namespace {

constexpr std::uint64_t kPageSize = 8;
constexpr std::size_t kShownLines = 30;

constexpr std::string_view kFilter =
    "payment_status='paid' AND (?1=0 OR timestamp >= datetime('now','-' || ?1 || ' days')) AND "
    "(?2 IS NULL OR payment_method=?2)";

std::optional<std::string> method_of(char filter) {
  switch (filter) {
    case 'c': return "cash";
    case 'd': return "card";
    case 'r': return "credit";
    default: return std::nullopt;
  }
}

// Month, day, hour and minute of a stored "YYYY-MM-DD HH:MM:SS"; a shorter
// text whole.
std::string list_time(const std::string& timestamp) {
  return timestamp.size() >= 16 ? timestamp.substr(5, 11) : timestamp;
}

std::string quantity_text(double quantity) {
  if (std::fabs(quantity - std::trunc(quantity)) < 0.000001) return fmt::format("{:.0f}", std::trunc(quantity));
  return fmt::format("{:.2f}", quantity);
}

struct SaleLine {
  std::string name;
  double quantity = 0;
  std::int64_t cents = 0;
};

}  // namespace

ReportReply sales_list_page(db::Database& db, char filter, std::int32_t days, std::uint64_t page, BotLanguage lang) {
  const auto currency = report_currency(db);
  const auto method = method_of(filter);
  auto guard = db.conn();
  if (!guard) return db_error_reply(lang, guard.error().message);
  db::Connection& c = **guard;

  const auto total =
      db::query_row(c, fmt::format("SELECT COUNT(*) FROM sales WHERE {}", kFilter), {days, method}, db::read_int64);
  const std::int64_t count = total ? *total : 0;
  const auto window = page_window(count, kPageSize, page);

  const std::string period = days != 0 ? last_n_days_label(lang, days) : all_time_label(lang);
  std::string text = sales_report_header(lang, period, payment_filter_label(lang, method));

  auto statement = db::conn_prepare(
      c, fmt::format("SELECT id, timestamp, CASE WHEN total_amount_cents != 0 OR total_amount=0 THEN "
                     "total_amount_cents ELSE CAST(ROUND(total_amount*100) AS INTEGER) END, items_count, "
                     "COALESCE(payment_method,'—') FROM sales WHERE {} ORDER BY timestamp DESC LIMIT ?3 OFFSET ?4",
                     kFilter));
  if (!statement) return db_error_reply(lang, statement.error().message);
  ReportButtonRow sale_buttons;
  if (statement->bind(
          {days, method, static_cast<std::int64_t>(kPageSize), static_cast<std::int64_t>(window.page * kPageSize)})) {
    while (true) {
      auto row = statement->step();
      if (!row || !*row) break;
      auto id = (*row)->get_int64(0);
      auto timestamp = (*row)->get_optional_text(1);
      auto cents = (*row)->get_int64(2);
      auto items = (*row)->get_int64(3);
      auto paid_by = (*row)->get_text(4);
      if (!id || !timestamp || !cents || !items || !paid_by) continue;
      text += sale_row_line(lang, *id, list_time(timestamp->value_or("")),
                            format_amount(static_cast<double>(*cents) / 100.0), currency, *items,
                            payment_filter_label(lang, *paid_by));
      sale_buttons.push_back({fmt::format("🧾 #{}", *id), fmt::format("sale_items:{}", *id)});
    }
  }
  if (count == 0) {
    text += pick_text(lang, "No sales match these filters.", "Aucune vente ne correspond à ces filtres.",
                      "لا توجد مبيعات مطابقة لهذه التصفية.");
  }

  ReportButtonRows rows;
  rows.push_back({{std::string(pick_text(lang, "Today", "Aujourd’hui", "اليوم")), fmt::format("sales:1:{}:0", filter)},
                  {n_days_label(lang, 7), fmt::format("sales:7:{}:0", filter)},
                  {n_days_label(lang, 30), fmt::format("sales:30:{}:0", filter)},
                  {all_period_label(lang), fmt::format("sales:0:{}:0", filter)}});
  rows.push_back({{std::string(pick_text(lang, "All pay", "Tous", "كل الدفع")), fmt::format("sales:{}:a:0", days)},
                  {std::string(pick_text(lang, "Cash", "Espèces", "نقداً")), fmt::format("sales:{}:c:0", days)},
                  {std::string(pick_text(lang, "Card", "Carte", "بطاقة")), fmt::format("sales:{}:d:0", days)},
                  {std::string(pick_text(lang, "Credit", "À crédit", "دين")), fmt::format("sales:{}:r:0", days)}});
  for (std::size_t i = 0; i < sale_buttons.size(); i += 4) {
    rows.emplace_back(sale_buttons.begin() + static_cast<std::ptrdiff_t>(i),
                      sale_buttons.begin() + static_cast<std::ptrdiff_t>(std::min(i + 4, sale_buttons.size())));
  }
  rows.push_back(paging_row(window.page, window.pages, fmt::format("sales:{}:{}:", days, filter)));
  rows.push_back({pdf_button(fmt::format("report_pdf:sales:{}:{}", days, filter)), back_to_menu_button(lang)});
  return {std::move(text), build_report_keyboard(rows)};
}

std::string sale_items_report(db::Database& db, std::int64_t sale_id, BotLanguage lang) {
  if (sale_id < 1)
    return std::string(
        pick_text(lang, "⚠️ Sale not found.", "⚠️ Vente introuvable.", "⚠️ البيع غير موجود."));
  const auto currency = report_currency(db);
  auto guard = db.conn();
  if (!guard) return db_error_text(lang, guard.error().message);
  db::Connection& c = **guard;

  struct Sale {
    std::string timestamp;
    std::int64_t cents = 0;
  };
  const auto sale =
      db::query_row(c,
                    "SELECT timestamp, CASE WHEN total_amount_cents != 0 OR total_amount=0 THEN total_amount_cents "
                    "ELSE CAST(ROUND(total_amount*100) AS INTEGER) END FROM sales WHERE id = ?1",
                    {sale_id}, [](const db::Row& row) -> Result<Sale> {
                      return Sale{TRY(row.get_optional_text(0)).value_or(""), TRY(row.get_int64(1))};
                    });

  const auto lines =
      db::query_rows(c,
                     "SELECT product_name, quantity, CASE WHEN subtotal_cents != 0 OR subtotal=0 THEN subtotal_cents "
                     "ELSE CAST(ROUND(subtotal*100) AS INTEGER) END FROM sale_items WHERE sale_id = ?1 ORDER BY id ASC",
                     {sale_id}, [](const db::Row& row) -> Result<SaleLine> {
                       return SaleLine{TRY(row.get_text(0)), TRY(row.get_double(1)), TRY(row.get_int64(2))};
                     });
  if (!lines) {
    return fmt::format(
        "{}{}",
        pick_text(lang, "⚠️ Unable to read sale items: ", "⚠️ Impossible de lire les articles de la vente : ",
                  "⚠️ تعذّر قراءة عناصر البيع: "),
        lines.error().message);
  }
  if (lines->empty()) {
    return fmt::format("🧾 <b>{}</b> · <code>#{}</code>\n{}\n{}", pick_text(lang, "Sale", "Vente", "البيع"), sale_id,
                       kReportSeparator,
                       pick_text(lang, "No line items recorded.", "Aucun article enregistré.", "لا توجد عناصر مسجّلة."));
  }

  std::string text;
  if (sale) {
    text = sale_items_header(lang, sale_id,
                             sale->timestamp.size() >= 16 ? sale->timestamp.substr(0, 16) : sale->timestamp);
  } else {
    text = fmt::format("🧾 <b>{}</b> · <code>#{}</code>\n{}\n",
                       pick_text(lang, "Sale items", "Articles de la vente", "عناصر البيع"), sale_id, kReportSeparator);
  }
  for (std::size_t i = 0; i < lines->size() && i < kShownLines; ++i) {
    const auto& line = (*lines)[i];
    text += fmt::format("• {} ×{} — <b>{} {}</b>\n", escape_bot_html(shorten_label(line.name, 28)),
                        quantity_text(line.quantity), format_amount(static_cast<double>(line.cents) / 100.0), currency);
  }
  if (lines->size() > kShownLines) {
    const auto more = lines->size() - kShownLines;
    switch (lang) {
      case BotLanguage::French: text += fmt::format("…et {} de plus\n", more); break;
      case BotLanguage::Arabic: text += fmt::format("…و {} غير ذلك\n", more); break;
      case BotLanguage::English: text += fmt::format("…and {} more\n", more); break;
    }
  }
  if (sale) {
    text += kReportSeparator;
    text += "\n";
    text += total_line(lang, format_amount(static_cast<double>(sale->cents) / 100.0), currency);
  } else {
    trim_trailing_newlines(text);
  }
  return text;
}

json::Value sale_items_keyboard(std::int64_t sale_id, bool download_pdfs, BotLanguage lang) {
  ReportButtonRows rows;
  if (download_pdfs) {
    rows.push_back(
        {{std::string(pick_text(lang, "📄 Download receipt PDF", "📄 Télécharger le reçu PDF", "📄 تنزيل الفاتورة PDF")),
          fmt::format("receipt_pdf:{}", sale_id)}});
  }
  rows.push_back({back_to_menu_button(lang)});
  return build_report_keyboard(rows);
}

}  // namespace pos::notifications
