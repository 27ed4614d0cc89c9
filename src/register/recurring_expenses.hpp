// Recurring expenses: an expense marked recurring is a template for equal
// expenses falling due every day, week, month or year after its date.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::register_shifts {

// Brings the recurring expenses up to date: writes, as ordinary rows of
// `expenses` ("INSERT OR IGNORE", linked to their template through
// `recurring_source_expense_id`, `generated_automatically` 1), every
// occurrence of every template that has fallen due up to the machine's local
// date, all in one "BEGIN IMMEDIATE" transaction of its own.
//
// Contract for callers: they hold the connection (no transaction open on it)
// and call this before every read that must show expenses (the expense lists
// and the expense sum between two dates), reading only when it succeeded. On
// failure it has rolled back and answers the database failure or one of
// "Unsupported recurring period", "Invalid recurring monthly date",
// "Invalid recurring yearly date", "Invalid business date" (message-kind
// errors whose text is exactly the message). A second call on the same day
// writes nothing.
//
// The expense templates are not written yet, so this first form has nothing
// to bring up to date: it succeeds without touching the database.
Result<void> generate_recurring_expenses(db::Connection& connection);

}  // namespace pos::register_shifts
