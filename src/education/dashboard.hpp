// The centre's day at a glance: the day's sessions and their marks, overdue
// and open fees, recent sign-ups, what a charge run would create, and how
// many groups are nearly full. Computed on demand; nothing is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/report_records.hpp"

namespace pos::education {

// The date must read as YYYY-MM-DD ("Overview date") and is echoed as
// received. Cancelled sessions count in `sessions_today` but take no
// attendance, so they add nothing to `unmarked_attendance`. A teacher filter
// narrows the session figures to that teacher and leaves the five money and
// intake figures 0 (their queries do not run); `near_capacity_groups`
// (groups with at least one live enrolment reaching 90 % of the capacity,
// fraction dropped) is always centre-wide.
Result<EducationDashboard> db_education_overview(const db::Database& database, std::string_view as_of_date,
                                                 std::optional<std::int64_t> teacher_user_id);

}  // namespace pos::education
