#include "notifications/report_top_products.hpp"

#include <vector>

#include <fmt/format.h>

#include "db/statement.hpp"

namespace pos::notifications {
namespace {

constexpr std::string_view kWindow =
    "s.payment_status='paid' AND (?1=0 OR s.timestamp >= datetime('now','-' || ?1 || ' days'))";

const std::string kRankSql = fmt::format(
    "SELECT si.product_name, COALESCE(SUM(si.quantity),0), COALESCE(SUM(CASE WHEN si.subtotal_cents != 0 OR "
    "si.subtotal=0 THEN si.subtotal_cents ELSE CAST(ROUND(si.subtotal*100) AS INTEGER) END),0) rev FROM sale_items si "
    "JOIN sales s ON s.id=si.sale_id WHERE {} GROUP BY si.product_name ORDER BY rev DESC LIMIT ?2 OFFSET ?3",
    kWindow);

const std::string kCountSql = fmt::format(
    "SELECT COUNT(*) FROM (SELECT si.product_name FROM sale_items si JOIN sales s ON s.id=si.sale_id WHERE {} "
    "GROUP BY si.product_name)",
    kWindow);

// A quantity sum in its shortest decimal form: 3, 2.5, never an exponent.
std::string quantity_text(double quantity) {
  std::string text = fmt::format("{:.6f}", quantity);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

struct Ranked {
  std::string name;
  std::int64_t quantity = 0;
  std::int64_t cents = 0;
};

}  // namespace

std::string top_products_text(db::Database& db, std::int32_t days, BotLanguage lang) {
  const auto currency = report_currency(db);
  auto rows = [&]() -> Result<std::vector<Ranked>> {
    auto guard = TRY(db.conn());
    return db::query_rows(*guard, kRankSql, {days, 10, 0}, [](const db::Row& row) -> Result<Ranked> {
      return Ranked{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
    });
  }();
  if (!rows) {
    return fmt::format(
        "{}{}",
        pick_text(lang, "⚠️ Unable to read top products: ", "⚠️ Impossible de lire les meilleurs produits : ",
                  "⚠️ تعذّر قراءة أفضل المنتجات: "),
        rows.error().message);
  }
  std::string text;
  switch (lang) {
    case BotLanguage::French: text = fmt::format("🏆 <b>Meilleurs produits · {} dernier(s) jour(s)</b>\n", days); break;
    case BotLanguage::Arabic: text = fmt::format("🏆 <b>أفضل المنتجات · آخر {} يوم</b>\n", days); break;
    case BotLanguage::English: text = fmt::format("🏆 <b>Top products · last {} day(s)</b>\n", days); break;
  }
  text += kReportSeparator;
  text += "\n";
  if (rows->empty()) {
    text +=
        pick_text(lang, "No sales in this period.", "Aucune vente sur cette période.", "لا توجد مبيعات في هذه الفترة.");
    return text;
  }
  static constexpr std::string_view kMedals[] = {"🥇", "🥈", "🥉"};
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto& row = (*rows)[i];
    text += fmt::format("{} {} — ×{} · <b>{} {}</b>\n", i < 3 ? kMedals[i] : std::string_view("  "),
                        escape_bot_html(shorten_label(row.name, 26)), row.quantity,
                        format_amount(static_cast<double>(row.cents) / 100.0), currency);
  }
  trim_trailing_newlines(text);
  return text;
}

ReportReply top_products_page(db::Database& db, std::int32_t days, std::uint64_t page, BotLanguage lang) {
  const auto currency = report_currency(db);
  auto guard = db.conn();
  if (!guard) return db_error_reply(lang, guard.error().message);
  db::Connection& c = **guard;

  const auto total = db::query_row(c, kCountSql, {days}, db::read_int64);
  const std::int64_t count = total ? *total : 0;
  const auto window = page_window(count, 10, page);

  const std::string period = days != 0 ? n_days_label(lang, days) : all_time_label(lang);
  std::string text = fmt::format("🏆 <b>{} · {}</b>\n{}\n",
                                 pick_text(lang, "Top products", "Produits les plus vendus", "المنتجات الأكثر مبيعاً"),
                                 period, kReportSeparator);

  auto statement = db::conn_prepare(c, kRankSql);
  if (!statement) return db_error_reply(lang, statement.error().message);
  const auto offset = static_cast<std::int64_t>(window.page * 10);
  if (statement->bind({days, 10, offset})) {
    std::uint64_t rank = window.page * 10;
    while (true) {
      auto row = statement->step();
      if (!row || !*row) break;
      auto name = (*row)->get_text(0);
      auto quantity = (*row)->get_double(1);
      auto cents = (*row)->get_int64(2);
      if (!name || !quantity || !cents) continue;
      text += fmt::format("{}. {} — ×{} · <b>{} {}</b>\n", ++rank, escape_bot_html(*name), quantity_text(*quantity),
                          format_amount(static_cast<double>(*cents) / 100.0), currency);
    }
  }
  if (count == 0) {
    text += pick_text(lang, "No products match this period.", "Aucun produit vendu sur cette période.",
                      "لا توجد منتجات مبيعة خلال هذه المدة.");
  }

  const ReportButtonRows rows = {
      {{n_days_label(lang, 7), "top:7:0"},
       {n_days_label(lang, 30), "top:30:0"},
       {n_days_label(lang, 90), "top:90:0"},
       {all_period_label(lang), "top:0:0"}},
      paging_row(window.page, window.pages, fmt::format("top:{}:", days)),
      {pdf_button(fmt::format("report_pdf:top:{}", days)), back_to_menu_button(lang)},
  };
  return {std::move(text), build_report_keyboard(rows)};
}

}  // namespace pos::notifications
