// The shop's expenses in the table `expenses`: add, edit by row id or by
// public id under an expected version, delete, and the two lists, which
// first bring the recurring expenses up to date.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "register/expense_record.hpp"

namespace pos::register_shifts {

// An owner's approval that the write consumes in its own transaction, so an
// expense never stands with its approval still open.
struct ApprovalToConsume {
  std::string id;
  std::string actor;
  std::chrono::system_clock::time_point now;
};

inline constexpr std::string_view kExpenseModified =
    "Expense was modified by another session. Please refresh and try again.";

// The new row's id. `expense_id` is the caller's and is not checked.
Result<std::int64_t> add_expense(db::Database& db, std::string_view expense_id, const ExpenseFields& fields,
                                 const std::optional<std::string>& created_by,
                                 const std::optional<ApprovalToConsume>& approval = std::nullopt);

// Leaves `version` as it is. "Query returned no rows" for an unknown id.
Result<void> update_expense(db::Database& db, std::int64_t id, const ExpenseFields& fields,
                            const std::optional<ApprovalToConsume>& approval = std::nullopt);

// Raises `version` by one. Undone unless exactly one row had that public id
// at `expected_version`: then "Invalid parameter name: " + kExpenseModified
// when the public id exists, else "Query returned no rows".
Result<void> update_expense_by_public_id(db::Database& db, std::string_view expense_id, const ExpenseFields& fields,
                                         std::int64_t expected_version,
                                         const std::optional<ApprovalToConsume>& approval = std::nullopt);

// "Query returned no rows" when nothing was deleted.
Result<void> delete_expense(db::Database& db, std::int64_t id);
// Undone unless exactly one row had that public id ("Query returned no rows").
Result<void> delete_expense_by_public_id(db::Database& db, std::string_view expense_id);

// The stored amount in cents of one expense, for the approval payload of an
// edit; "Query returned no rows" when there is none.
Result<std::int64_t> expense_amount_cents(db::Database& db, std::int64_t id);
Result<std::int64_t> expense_amount_cents_by_public_id(db::Database& db, std::string_view expense_id);

// Newest `date` first, after the recurring expenses due by the local date
// of `now` were written. The range takes both bounds, compared as text.
Result<std::vector<Expense>> get_all_expenses(db::Database& db, std::chrono::system_clock::time_point now);
Result<std::vector<Expense>> get_expenses_by_date_range(db::Database& db, std::string_view start,
                                                        std::string_view end,
                                                        std::chrono::system_clock::time_point now);

}  // namespace pos::register_shifts
