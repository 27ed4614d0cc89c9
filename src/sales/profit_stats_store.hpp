// Profit figures: the value of the stock on hand, the realized profit of a
// window of days or of a date range, and today's realized profit.
//
// Realized profit counts the non-voided lines of paid sales, spreads each
// sale's discount over its lines, and keeps the lines whose unit cost is
// known (above 0) apart from the others. Completed returns with a refund
// above 0 count on their own date: they take back their whole refund from the
// revenue figures and only their margin (refund less the cost of the goods
// that came back, never below 0) from the profit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "sales/stats_records.hpp"

namespace pos::sales {

// The sales statement of the realized profit, its six sums over the lines
// (net revenue; net revenue with a cost; gross profit of those; net revenue
// without a cost; distinct products with and without a cost), followed by
// `filter` (further conditions starting with "AND", or empty).
std::string net_line_revenue_sql(std::string_view filter);

// The returns statement of the realized profit, its four sums (refunds;
// refunds with a known unit cost; the margin those take back; refunds without
// a cost), followed by `filter`.
std::string completed_returns_sql(std::string_view filter);

// The last `days` x 24 hours before now; 0 or less is all time.
Result<ProfitCoverage> db_get_realized_profit_stats(db::Database& db, std::int32_t days);
// The half-open range [start, end), each bound read by SQLite's datetime();
// a bound it cannot read matches nothing.
Result<ProfitCoverage> db_get_realized_profit_stats_range(db::Database& db, std::string_view start,
                                                          std::string_view end);

// The profit of today's (UTC) paid, non-voided sale lines whose product still
// exists and whose unit cost is above 0, in currency units. Returns do not
// reduce it.
Result<double> db_get_today_realized_profit(db::Database& db);
// The same in cents on a connection the caller holds; the goal plan shares it.
Result<std::int64_t> today_realized_profit_cents(db::Connection& connection);

// A sale line's net revenue in cents (line alias si, sale alias s): its
// subtotal less its share of the sale's discount, never below 0.
std::string net_line_cents_sql();

// Rows of `products`.
Result<std::int64_t> count_products(db::Connection& connection);

// Price, cost and margin of the stock on hand.
Result<StockProfitSummary> db_get_profit_stats(db::Database& db);

}  // namespace pos::sales
