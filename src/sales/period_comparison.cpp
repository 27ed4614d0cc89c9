#include "sales/period_comparison.hpp"

#include <cmath>
#include <limits>

#include "db/row_reading.hpp"
#include "db/value_helpers.hpp"
#include "sales/sales_trend_store.hpp"

namespace pos::sales {
namespace {

json::Value totals_value(const SalesPeriodTotals& totals) {
  json::Object object;
  object.set("revenue", json::Value(totals.revenue));
  object.set("transactions", json::Value(totals.transactions));
  object.set("items_sold", json::Value(totals.items_sold));
  object.set("days_with_activity", json::Value(totals.days_with_activity));
  return json::Value(std::move(object));
}

// Relative to the size of the previous value, so a swing from a loss to a
// gain reads as a rise. Null where there is nothing to compare with.
json::Value change_percent(double current, double previous) {
  if (std::fabs(previous) < std::numeric_limits<double>::epsilon()) return json::Value();
  return json::Value((current - previous) / std::fabs(previous) * 100.0);
}

}  // namespace

Result<SalesPeriodTotals> sum_sales_period_totals(db::Database& db, std::string_view start, std::string_view end) {
  const auto days = TRY(db_get_sales_trend_range(db, start, end));
  SalesPeriodTotals totals;
  double revenue = 0.0;
  for (const auto& day : days) {
    revenue += day.revenue;
    totals.transactions += day.transactions;
    totals.items_sold += day.items_sold;
  }
  totals.revenue = db::cents_to_amount(db::amount_to_cents(revenue));
  totals.days_with_activity = static_cast<std::int64_t>(days.size());
  return totals;
}

Result<json::Value> query_compare_sales_periods(db::Database& db, std::string_view current_start,
                                                std::string_view current_end, std::string_view previous_start,
                                                std::string_view previous_end) {
  const auto current = TRY(sum_sales_period_totals(db, current_start, current_end));
  const auto previous = TRY(sum_sales_period_totals(db, previous_start, previous_end));

  json::Object delta;
  delta.set("revenue", json::Value(current.revenue - previous.revenue));
  delta.set("transactions", json::Value(current.transactions - previous.transactions));
  delta.set("items_sold", json::Value(current.items_sold - previous.items_sold));

  json::Object result;
  result.set("current", totals_value(current));
  result.set("previous", totals_value(previous));
  result.set("delta", json::Value(std::move(delta)));
  result.set("revenue_change_percent", change_percent(current.revenue, previous.revenue));
  result.set("transactions_change_percent", change_percent(static_cast<double>(current.transactions),
                                                           static_cast<double>(previous.transactions)));
  result.set("items_sold_change_percent",
             change_percent(static_cast<double>(current.items_sold), static_cast<double>(previous.items_sold)));
  result.set("basis", json::Value("Paid sales net of completed returns"));
  return json::Value(std::move(result));
}

}  // namespace pos::sales
