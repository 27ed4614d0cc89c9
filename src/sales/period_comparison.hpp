// Two periods of paid sales net of completed returns side by side: revenue,
// sales and items of each, the days with activity, the differences and the
// changes in percent.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::sales {

struct SalesPeriodTotals {
  double revenue = 0.0;  // rounded to the cent
  std::int64_t transactions = 0;
  std::int64_t items_sold = 0;
  std::int64_t days_with_activity = 0;
  friend bool operator==(const SalesPeriodTotals&, const SalesPeriodTotals&) = default;
};

// The daily trend of [start, end) added up; every figure 0 without a day.
Result<SalesPeriodTotals> sum_sales_period_totals(db::Database& db, std::string_view start, std::string_view end);

// The object {"basis", "current", "delta", "items_sold_change_percent",
// "previous", "revenue_change_percent", "transactions_change_percent"}; a
// change percent is null when the previous value is 0. Each period is read
// under its own hold of the connection.
Result<json::Value> query_compare_sales_periods(db::Database& db, std::string_view current_start,
                                                std::string_view current_end, std::string_view previous_start,
                                                std::string_view previous_end);

}  // namespace pos::sales
