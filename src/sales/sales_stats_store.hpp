// Totals of paid sales net of completed returns, of all time and of the
// current UTC day, and the paid sales per staff member of a window.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "sales/stats_records.hpp"

namespace pos::sales {

// Every paid sale, less the refunds and quantities of completed returns with
// a refund above 0. Returns never lower the number of sales.
Result<SalesTotals> db_get_sales_stats(db::Database& db);

// The same over today's UTC calendar day on both sides: a return counts on
// its own day, whatever the day of its sale.
Result<SalesTotals> db_get_today_stats(db::Database& db);

// Paid sales of [from, to) per cashier, highest revenue first, at most
// `limit` rows (kept within 1 to 50): objects of "staff_id", "staff_name",
// "transactions", "revenue" and "items_sold". Sales without a known cashier
// share the row of id 0, "Unattributed". Returns are not subtracted.
Result<json::Value> query_sales_by_staff(db::Database& db, std::string_view from, std::string_view to,
                                         std::int64_t limit);

}  // namespace pos::sales
