// The centre's money figures: what is owed now and how it ages against
// today's UTC date, and what was collected and voided in a period.
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/report_records.hpp"

namespace pos::education {

// Both dates must read as YYYY-MM-DD ("Report start date" / "Report end
// date"); their order is not checked. The overdue buckets: due 1-30 days
// ago, 31-60, 61 or more; a charge due today is not overdue.
Result<EducationFinanceReport> db_education_finance_report(const db::Database& database, std::string_view date_from,
                                                           std::string_view date_to,
                                                           std::chrono::system_clock::time_point now);

}  // namespace pos::education
