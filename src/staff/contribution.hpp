// Role contribution: for one user and one window, the unit of good work of the
// user's role and how much of it the user delivered. The lenient form never
// fails (a database problem degrades to zeros or to the caller's own sales
// figures); the strict form reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/performance_records.hpp"

namespace pos::staff {

// The role's kind from `roles.contribution_kind` (as stored), else the
// built-in role catalogue, else "sales".
std::string contribution_kind_for_role(db::Database& db, std::string_view role);

// The user's record for the window [start, end] (texts compared with the time
// stamp columns, both ends inclusive). `sales_total` and `sales_count` are the
// user's own paid sales in the window, computed by the caller; hours of 0 leave
// both rates absent. Takes the connection itself (twice): call it without one.
ContributionRecord compute_contribution(db::Database& db, std::int64_t user_id, std::string_view role,
                                        std::string_view start, std::string_view end, double hours_worked,
                                        double sales_total, std::int64_t sales_count);

// The same for the figures of a performance record, where zeros would pass for
// real figures: a failed connection or query fails with
// "Failed to compute contribution: {text}".
Result<ContributionRecord> compute_contribution_strict(db::Database& db, std::int64_t user_id, std::string_view role,
                                                       std::string_view start, std::string_view end,
                                                       double hours_worked, double sales_total,
                                                       std::int64_t sales_count);

}  // namespace pos::staff
