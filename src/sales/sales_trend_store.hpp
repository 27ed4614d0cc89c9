// The time series of the dashboard: revenue, sales and items per UTC day, and
// sales per UTC hour of the day and per weekday and hour. Paid sales count in
// the bucket of their own time and completed returns with a refund above 0 in
// the bucket of theirs; buckets with neither are left out.
//
// The days forms cover the last `days` x 24 hours before now (0 or less: all
// time); the range forms the half-open [start, end), each bound read by
// SQLite's datetime() as given (a bound it cannot read matches nothing).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "sales/stats_records.hpp"

namespace pos::sales {

// Oldest day first.
Result<std::vector<DailySales>> db_get_sales_trend(db::Database& db, std::int32_t days);
Result<std::vector<DailySales>> db_get_sales_trend_range(db::Database& db, std::string_view start,
                                                         std::string_view end);

// By hour ascending; the average is net revenue per sale, 0 for an hour
// without sales.
Result<std::vector<HourlyTraffic>> db_get_peak_hours_analysis(db::Database& db, std::int32_t days);
Result<std::vector<HourlyTraffic>> db_get_peak_hours_analysis_range(db::Database& db, std::string_view start,
                                                                    std::string_view end);

// By weekday (0 = Sunday), then hour.
Result<std::vector<HourlySales>> db_get_peak_hours_matrix_range(db::Database& db, std::string_view start,
                                                                std::string_view end);

}  // namespace pos::sales
