#include "notifications/report_sales_summary.hpp"

#include <ctime>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "notifications/report_text.hpp"
#include "sales/profit_stats_store.hpp"
#include "sales/sales_stats_store.hpp"

namespace pos::notifications {
namespace {

std::string local_date(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

struct Window {
  std::int64_t sales = 0;
  std::int64_t cents = 0;
  std::int64_t items = 0;
};

// Paid sales of the window; the total of each sale in the legacy-safe form.
Result<Window> read_window(db::Database& db, std::string_view condition) {
  const std::string sql = fmt::format(
      "SELECT COUNT(*), COALESCE(SUM(CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
      "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END), 0), COALESCE(SUM(items_count), 0) FROM sales "
      "WHERE payment_status = 'paid' AND {}",
      condition);
  auto guard = TRY(db.conn());
  return db::query_row(*guard, sql, {}, [](const db::Row& row) -> Result<Window> {
    return Window{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
  });
}

std::string average_text(double revenue, std::int64_t sales) {
  return format_amount(sales >= 1 ? revenue / static_cast<double>(sales) : 0.0);
}

}  // namespace

std::string today_report(db::Database& db, BotLanguage lang, std::chrono::system_clock::time_point now) {
  const auto currency = report_currency(db);
  const auto date = local_date(now);
  const auto stats = sales::db_get_today_stats(db);
  if (!stats) {
    return fmt::format(
        "{}{}",
        pick_text(lang, "⚠️ Unable to read today's sales: ", "⚠️ Impossible de lire les ventes du jour : ",
                  "⚠️ تعذّر قراءة مبيعات اليوم: "),
        stats.error().message);
  }
  return today_summary_text(lang, date, stats->total_sales, stats->total_items, format_amount(stats->total_revenue),
                            currency, average_text(stats->total_revenue, stats->total_sales));
}

std::string yesterday_report(db::Database& db, BotLanguage lang, std::chrono::system_clock::time_point now) {
  const auto currency = report_currency(db);
  const auto window = read_window(db, "timestamp >= date('now','-1 day') AND timestamp <  date('now')");
  if (!window) {
    return fmt::format(
        "{}{}",
        pick_text(lang, "⚠️ Unable to read yesterday's sales: ", "⚠️ Impossible de lire les ventes d'hier : ",
                  "⚠️ تعذّر قراءة مبيعات الأمس: "),
        window.error().message);
  }
  const auto date = local_date(now - std::chrono::seconds(86400));
  const double revenue = static_cast<double>(window->cents) / 100.0;
  return yesterday_summary_text(lang, date, window->sales, window->items, format_amount(revenue), currency,
                                average_text(revenue, window->sales));
}

std::string period_report(db::Database& db, std::int32_t days, BotLanguage lang) {
  const auto currency = report_currency(db);
  std::string label;
  switch (lang) {
    case BotLanguage::French: label = fmt::format("{} derniers jours", days); break;
    case BotLanguage::Arabic: label = fmt::format("آخر {} أيام", days); break;
    case BotLanguage::English: label = fmt::format("Last {} days", days); break;
  }
  // The number of days is a 32-bit integer written in decimal, never text
  // from outside.
  const auto window = read_window(db, fmt::format("timestamp >= datetime('now','-{} days')", days));
  if (!window) {
    return fmt::format("{}{}",
                       pick_text(lang, "⚠️ Unable to read sales: ", "⚠️ Impossible de lire les ventes : ",
                                 "⚠️ تعذّر قراءة المبيعات: "),
                       window.error().message);
  }
  const auto profit = sales::db_get_realized_profit_stats(db, days);
  const double profit_amount = profit ? profit->profit_from_costed : 0.0;
  const double revenue = static_cast<double>(window->cents) / 100.0;
  return period_summary_text(lang, label, window->sales, window->items, format_amount(revenue),
                             format_amount(profit_amount), currency, average_text(revenue, window->sales));
}

}  // namespace pos::notifications
