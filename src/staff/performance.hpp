// Cashier performance figures: one user's record for a period, every active
// user's records at once, the comparison value of the previous window, and the
// older revenue ranking of cashiers. Only reads; the signal engine that runs
// for every record stores what it finds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/performance_records.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

// One user's record; the user need not be active. Call without the connection.
Result<PerformanceRecord> compute_snapshot(db::Database& db, std::int64_t user_id, const Period& period, Instant now);

// One record per active user, in the users' order (by name), from four grouped
// queries over the window and one targets query.
Result<std::vector<PerformanceRecord>> cashier_performance_all(db::Database& db, const Period& period, Instant now);

// The user's measured value (money, or units for a role without money value)
// over the previous window of the same length; none when it cannot be had or
// the role's contribution kind there is not `current_kind`.
std::optional<double> compute_previous_value_total(db::Database& db, std::int64_t user_id,
                                                   std::string_view current_kind, const Period& period, Instant now);

// Every active user's paid sales, all time or over the last `days` by the
// database clock; highest revenue first.
Result<std::vector<CashierPerformance>> db_get_user_performance(db::Database& db, std::optional<std::int32_t> days);

}  // namespace pos::staff
