// Recurring expenses: an expense marked recurring is a template for equal
// expenses falling due every day, week, month or year after its date.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include <date/date.h>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::register_shifts {

// Brings the recurring expenses up to date: writes, as ordinary rows of
// `expenses` ("INSERT OR IGNORE", linked to their template through
// `recurring_source_expense_id`, `generated_automatically` 1), every
// occurrence of every template that has fallen due up to the local date of
// `now`, all in one "BEGIN IMMEDIATE" transaction of its own. Each series
// goes on from its newest stored date, so a second call on the same day
// writes nothing and a deleted newest occurrence comes back.
//
// A template whose period is not one of "daily", "weekly", "monthly",
// "yearly" or whose newest date is not a plain "YYYY-MM-DD" is left out and
// logged: one mistyped template must not hide every expense of the shop. A
// template without a period is passed over quietly.
//
// Contract for callers: they hold the connection (no transaction open on it)
// and call this before every read that must show expenses (the expense lists
// and the expense sum between two dates), reading only when it succeeded. On
// a database failure it has rolled back and answers that failure.
Result<void> generate_recurring_expenses(db::Connection& connection, std::chrono::system_clock::time_point now);
// The same up to the machine's local date of the system clock.
Result<void> generate_recurring_expenses(db::Connection& connection);

// The next date of a series after `latest`: "Unsupported recurring period"
// for a period other than the four (compared exactly), "Invalid recurring
// monthly date" / "Invalid recurring yearly date" when a calendar step leaves
// the years 0000..9999 that a "%Y-%m-%d" text can hold. A month step keeps
// the day and lowers it to the last day of a shorter month.
Result<date::year_month_day> next_recurring_date(date::year_month_day latest, std::string_view period);

// A plain "%Y-%m-%d" calendar date with nothing before or after it, or none.
std::optional<date::year_month_day> parse_business_date(std::string_view text);

}  // namespace pos::register_shifts
