// The day's list of things that need attention: sessions not fully marked,
// cancelled sessions, nearly full groups, wait-list backlogs, groups without
// a teacher and overdue fees; most severe first, at most 60 items.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/report_records.hpp"

namespace pos::education {

inline constexpr std::size_t kExceptionItemLimit = 60;

// Sorted by severity ("critical", "warning", then the rest), kind, label
// (bytes), ties keeping their order of creation; cut to 60 after sorting.
void sort_and_cut_exceptions(std::vector<EducationExceptionRecord>& items);

// The date must read as YYYY-MM-DD ("Exception date") and is echoed as
// received. A teacher filter keeps only that teacher's session items (no
// group or billing checks); overdue fees are looked at only when `billing`
// is set. Only reads.
Result<EducationExceptionList> db_education_list_exceptions(const db::Database& database, std::string_view as_of_date,
                                                            std::optional<std::int64_t> teacher_user_id,
                                                            bool billing);

}  // namespace pos::education
