// The shop's expenses as they travel to the user interface and as the
// writing commands hand them to the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::register_shifts {

// One row of `expenses` as the lists answer it; `amount` is the cents
// (the older real column when the cents were never filled) divided by 100.
struct Expense {
  std::int64_t id = 0;
  std::string expense_id;
  std::string date;
  std::string category;
  std::string description;
  double amount = 0.0;
  std::string payment_method;
  bool recurring = false;
  std::optional<std::string> recurring_period;
  std::optional<std::string> notes;
  std::optional<std::string> created_by;
  // Null only on an old row written without the column's default.
  std::optional<std::string> created_at;
  std::int64_t version = 1;

  friend bool operator==(const Expense&, const Expense&) = default;
};
POS_RECORD(Expense, "Expense",
           field("id", &Expense::id, required),
           field("expense_id", &Expense::expense_id, required),
           field("date", &Expense::date, required),
           field("category", &Expense::category, required),
           field("description", &Expense::description, required),
           field("amount", &Expense::amount, required),
           field("payment_method", &Expense::payment_method, required),
           field("recurring", &Expense::recurring, required),
           field("recurring_period", &Expense::recurring_period, optional),
           field("notes", &Expense::notes, optional),
           field("created_by", &Expense::created_by, optional),
           field("created_at", &Expense::created_at, optional),
           field("version", &Expense::version, required));

// What an add or an edit writes. `amount` is already the whole cents
// divided by 100, so the two amount columns agree.
struct ExpenseFields {
  std::string date;
  std::string category;
  std::string description;
  double amount = 0.0;
  std::string payment_method;
  bool recurring = false;
  std::optional<std::string> recurring_period;
  std::optional<std::string> notes;
};

}  // namespace pos::register_shifts
