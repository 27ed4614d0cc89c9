// The figures and book-keeping behind the sales goal: the profit made toward
// a goal between two instants, the expenses recorded between two dates, a
// goal's status, and the archive of finished goals kept in the setting
// `goal_history` (a JSON array, oldest first, at most 50).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::sales {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

inline constexpr std::size_t kGoalHistoryLimit = 50;

// The member `status` when `text` is a JSON object whose `status` is a string.
std::optional<std::string> json_status_field(std::string_view text);

// Archives a finished goal with its final status on the connection the caller
// holds (it takes no lock and opens no transaction; the caller holds the lock
// across this read-modify-write). A goal text that is no JSON object is
// wrapped, not refused. Archiving a goal again (same `created_at`) never
// lowers its status in the history: achieved > expired > canceled.
Result<void> append_goal_history(db::Connection& connection, std::string_view goal_text, std::string_view status,
                                 const WallClock& clock = {});

// The net profit in currency units made in [start, end): the paid, not
// voided lines of known cost (their subtotal less their share of the sale
// discount, floored at 0, less quantity times unit cost), less what completed
// returns took back and the expenses of the window. Takes the lock itself.
Result<double> goal_sales_progress_query(const db::Database& db, std::string_view start, std::string_view end);

// The expenses in cents dated from the start's day to the day before the
// end; 0 when either bound is missing or gives no date. Brings the recurring
// expenses up to date first.
Result<std::int64_t> sum_expenses_cents_between(db::Connection& connection, const std::optional<std::string>& start,
                                                const std::optional<std::string>& end);

// The calendar day of a time text as "%Y-%m-%d": an RFC 3339 time gives the
// day of its wall time in its own offset; otherwise the first ten characters
// when they are such a date.
std::optional<std::string> date_of_time_text(std::string_view text);

}  // namespace pos::sales
