#include "register/recurring_expenses.hpp"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::register_shifts {
namespace {

struct RecurringTemplate {
  std::string expense_id;
  std::string date;
  std::string category;
  std::string description;
  std::int64_t amount_cents = 0;
  std::string payment_method;
  std::optional<std::string> period;
  std::optional<std::string> notes;
  std::optional<std::string> created_by;
};

constexpr std::string_view kTemplatesSql =
    "SELECT expense_id, date, category, description, "
    "CASE WHEN amount_cents != 0 OR amount = 0 THEN amount_cents ELSE CAST(ROUND(amount * 100) AS INTEGER) END, "
    "payment_method, recurring_period, notes, created_by FROM expenses "
    "WHERE recurring = 1 AND COALESCE(recurring_source_expense_id, '') = '' "
    "AND COALESCE(generated_automatically, 0) = 0";

constexpr std::string_view kLatestDateSql =
    "SELECT date FROM expenses WHERE expense_id = ?1 OR recurring_source_expense_id = ?1 "
    "ORDER BY date DESC LIMIT 1";

constexpr std::string_view kInsertOccurrenceSql =
    "INSERT OR IGNORE INTO expenses (expense_id, date, category, description, amount, amount_cents, "
    "payment_method, recurring, recurring_period, notes, created_by, recurring_source_expense_id, "
    "generated_automatically) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, NULL, ?8, ?9, ?10, 1)";

Result<RecurringTemplate> read_recurring_expense_row(const db::Row& row) {
  return RecurringTemplate{
      .expense_id = TRY(row.get_text(0)),
      .date = TRY(row.get_text(1)),
      .category = TRY(row.get_text(2)),
      .description = TRY(row.get_text(3)),
      .amount_cents = TRY(row.get_int64(4)),
      .payment_method = TRY(row.get_text(5)),
      .period = TRY(row.get_optional_text(6)),
      .notes = TRY(row.get_optional_text(7)),
      .created_by = TRY(row.get_optional_text(8)),
  };
}

date::year_month_day local_date_of(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return date::year{local.tm_year + 1900} / date::month{static_cast<unsigned>(local.tm_mon + 1)} /
         date::day{static_cast<unsigned>(local.tm_mday)};
}

std::string date_text(date::year_month_day day) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A calendar step of `months`, lowered to the month's last day when the
// target month is shorter.
std::optional<date::year_month_day> step_months(date::year_month_day from, date::months months) {
  const date::year_month stepped = date::year_month{from.year(), from.month()} + months;
  if (stepped.year() < date::year{0} || stepped.year() > date::year{9999}) return std::nullopt;
  const date::year_month_day candidate{stepped.year(), stepped.month(), from.day()};
  if (candidate.ok()) return candidate;
  return date::year_month_day{date::year_month_day_last{stepped.year(), date::month_day_last{stepped.month()}}};
}

// Inserts every due occurrence of one template. A template that cannot be
// stepped is logged and left for the owner to correct; the answer is only
// a database failure.
Result<void> bring_up_to_date(db::Connection& connection, db::Statement& insert, const RecurringTemplate& t,
                              date::year_month_day today) {
  if (!t.period) return {};
  const auto latest_text = TRY(db::query_row(connection, kLatestDateSql, {t.expense_id}, db::read_text));
  auto latest = parse_business_date(latest_text);
  if (!latest) {
    log::target("app_lib::database")
        ->warn("Recurring expense {} skipped: Invalid business date ({})", t.expense_id, latest_text);
    return {};
  }
  const double amount = static_cast<double>(t.amount_cents) / 100.0;
  while (true) {
    auto next = next_recurring_date(*latest, *t.period);
    if (!next) {
      log::target("app_lib::database")->warn("Recurring expense {} skipped: {}", t.expense_id, next.error().message);
      return {};
    }
    if (*next > today) return {};
    const std::string day = date_text(*next);
    TRY(insert.execute({t.expense_id + "::" + day, day, t.category, t.description, amount, t.amount_cents,
                        t.payment_method, t.notes, t.created_by, t.expense_id}));
    latest = *next;
  }
}

}  // namespace

std::optional<date::year_month_day> parse_business_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!is_digit(text[i])) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const date::year_month_day day{date::year{number(0, 4)}, date::month{static_cast<unsigned>(number(5, 2))},
                                 date::day{static_cast<unsigned>(number(8, 2))}};
  if (!day.ok()) return std::nullopt;
  return day;
}

Result<date::year_month_day> next_recurring_date(date::year_month_day latest, std::string_view period) {
  if (period == "daily") return date::year_month_day{date::sys_days{latest} + date::days{1}};
  if (period == "weekly") return date::year_month_day{date::sys_days{latest} + date::days{7}};
  if (period == "monthly") {
    if (auto next = step_months(latest, date::months{1})) return *next;
    return fail("Invalid recurring monthly date");
  }
  if (period == "yearly") {
    if (auto next = step_months(latest, date::months{12})) return *next;
    return fail("Invalid recurring yearly date");
  }
  return fail("Unsupported recurring period");
}

Result<void> generate_recurring_expenses(db::Connection& connection, std::chrono::system_clock::time_point now) {
  const auto today = local_date_of(now);
  auto tx = TRY(db::Transaction::immediate(connection));
  // Every template is read before anything is inserted.
  const auto templates = TRY(db::query_rows(connection, kTemplatesSql, {}, read_recurring_expense_row));
  // One statement for every occurrence of the run: a year of daily
  // templates is thousands of inserts.
  auto insert = TRY(db::conn_prepare_cached(connection, kInsertOccurrenceSql));
  for (const auto& t : templates) TRY(bring_up_to_date(connection, insert, t, today));
  return tx.commit();
}

Result<void> generate_recurring_expenses(db::Connection& connection) {
  return generate_recurring_expenses(connection, std::chrono::system_clock::now());
}

}  // namespace pos::register_shifts
