#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "register/recurring_expenses.hpp"
#include "sales/sales_goal.hpp"
#include "sales/stats_sql.hpp"

namespace pos::sales {
namespace {

using std::chrono::year_month_day;

// The wall time an RFC 3339 text writes, in its own offset.
struct WallTime {
  year_month_day date;
  int seconds_of_day = 0;  // without the fraction
};

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<year_month_day> plain_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
  if (!y || !m || !d) return std::nullopt;
  const year_month_day date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                            std::chrono::day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)"; "t" or a blank may stand
// for the "T" and "z" for the "Z"; a leap second (:60) is accepted.
std::optional<WallTime> parse_rfc3339_wall(std::string_view text) {
  if (text.size() < 20) return std::nullopt;
  const auto date = plain_date(text.substr(0, 10));
  if (!date || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
  if (!h || !mi || !s || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
  std::size_t at = 19;
  if (text[at] == '.') {
    const std::size_t first = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == first) return std::nullopt;
  }
  if (at >= text.size()) return std::nullopt;
  if (text[at] == 'Z' || text[at] == 'z') {
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    const auto oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
    if (!oh || !om || text[at + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return WallTime{*date, *h * 3600 + *mi * 60 + std::min(*s, 59)};
}

// "%Y-%m-%d"; none for a date outside four-digit years.
std::optional<std::string> format_day(year_month_day date) {
  const int y = static_cast<int>(date.year());
  if (!date.ok() || y < 0 || y > 9999) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}", y, static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::optional<std::string> day_before(year_month_day date) {
  return format_day(year_month_day{std::chrono::sys_days{date} - std::chrono::days{1}});
}

// The last day an end bound leaves inside the window.
std::optional<std::string> last_day_before(const std::string& end) {
  if (const auto wall = parse_rfc3339_wall(end)) {
    // One second before the written wall time (the fraction is under a second).
    return wall->seconds_of_day >= 1 ? format_day(wall->date) : day_before(wall->date);
  }
  const auto day = date_of_time_text(end);
  if (!day) return std::nullopt;
  return day_before(*plain_date(*day));
}

}  // namespace

std::optional<std::string> date_of_time_text(std::string_view text) {
  text = db::trim_unicode(text);
  if (text.size() < 10) return std::nullopt;
  if (const auto wall = parse_rfc3339_wall(text)) return format_day(wall->date);
  // The first ten bytes must end on a character boundary.
  if (text.size() > 10 && (static_cast<unsigned char>(text[10]) & 0xC0) == 0x80) return std::nullopt;
  const auto head = text.substr(0, 10);
  if (!plain_date(head)) return std::nullopt;
  return std::string(head);
}

Result<std::int64_t> sum_expenses_cents_between(db::Connection& connection, const std::optional<std::string>& start,
                                                const std::optional<std::string>& end) {
  if (!start || !end) return 0;
  const auto first_day = date_of_time_text(*start);
  if (!first_day) return 0;
  const auto last_day = last_day_before(*end);
  if (!last_day || *last_day < *first_day) return 0;
  TRY(register_shifts::generate_recurring_expenses(connection));
  return db::query_row(connection,
                       "SELECT COALESCE(SUM(CASE WHEN amount_cents != 0 OR amount = 0 THEN amount_cents "
                       "ELSE CAST(ROUND(amount * 100) AS INTEGER) END), 0) FROM expenses "
                       "WHERE date >= ?1 AND date <= ?2",
                       {*first_day, *last_day}, db::read_int64);
}

Result<double> goal_sales_progress_query(const db::Database& db, std::string_view start, std::string_view end) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  const std::string line_cents =
      "(CASE WHEN si.subtotal_cents != 0 OR si.subtotal = 0 THEN si.subtotal_cents "
      "ELSE CAST(ROUND(si.subtotal * 100) AS INTEGER) END)";
  const std::string sale_subtotal_cents =
      "(CASE WHEN s.subtotal_cents IS NOT NULL OR s.subtotal IS NULL THEN COALESCE(s.subtotal_cents, 0) "
      "ELSE CAST(ROUND(s.subtotal * 100) AS INTEGER) END)";
  const std::string sale_discount_cents =
      "(CASE WHEN COALESCE(s.discount_amount_cents, 0) != 0 OR COALESCE(s.discount_amount, 0) = 0 "
      "THEN COALESCE(s.discount_amount_cents, 0) ELSE CAST(ROUND(s.discount_amount * 100) AS INTEGER) END)";
  const std::string discount_share =
      fmt::format("(CASE WHEN {0} > 0 THEN CAST(ROUND({1} * {2} * 1.0 / {0}) AS INTEGER) ELSE 0 END)",
                  sale_subtotal_cents, line_cents, sale_discount_cents);
  const std::string unit_cost = sale_item_cost_cents_sql("p");
  const std::string sql = fmt::format(
      "SELECT COALESCE(SUM(MAX(0, {0} - {1}) - (si.quantity * {2})), 0) "
      "FROM sale_items si JOIN products p ON si.product_id = p.id JOIN sales s ON si.sale_id = s.id "
      "WHERE {2} > 0 AND s.payment_status = 'paid' AND COALESCE(si.item_status, '') <> 'voided' "
      "AND datetime(s.timestamp) >= datetime(?1) AND datetime(s.timestamp) < datetime(?2)",
      line_cents, discount_share, unit_cost);
  const std::int64_t gross = TRY(db::query_row(connection, sql, {start, end}, db::read_int64));
  const std::int64_t returns = TRY(sum_completed_returns(connection, start, end));
  const std::int64_t expenses =
      TRY(sum_expenses_cents_between(connection, std::string(start), std::string(end)));
  return static_cast<double>(gross - (returns + expenses)) / 100.0;
}

}  // namespace pos::sales
