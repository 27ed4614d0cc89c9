// The daily trend, the hour profile, the weekday-by-hour matrix and the
// realized profit against the shop's figures added up by hand; the rolling
// windows of days; UTC buckets; the stock on hand; today's realized profit.
#include <gtest/gtest.h>

#include "sales/stats_records.hpp"
#include "stats_test_support.hpp"

namespace pos::sales {
namespace {

using test::StatsTest;

class ProfitAndTrend : public StatsTest {
 protected:
  static std::string range(const std::string& from, const std::string& to) {
    return R"({"dateFrom":")" + from + R"(","dateTo":")" + to + R"("})";
  }
};

std::vector<DailySales> expected_trend(const std::map<std::string, test::DayFigures>& days) {
  std::vector<DailySales> out;
  for (const auto& [day, d] : days)
    out.push_back({day, db::cents_to_amount(d.revenue_cents), d.transactions, d.items});
  return out;
}

ProfitCoverage expected_coverage(const test::ProfitFigures& f) {
  ProfitCoverage c{db::cents_to_amount(f.revenue), db::cents_to_amount(f.with_cost),
                   db::cents_to_amount(f.without_cost), db::cents_to_amount(f.profit),
                   f.products_with_cost, f.products_without_cost, f.sales, 0.0};
  if (c.total_revenue > 0)
    c.coverage_percentage = std::clamp(std::max(c.revenue_with_cost, 0.0) / c.total_revenue * 100.0, 0.0, 100.0);
  return c;
}

TEST_F(ProfitAndTrend, RangeFiguresMatchTheShopAddedUpByHand) {
  const test::Shop shop;
  exec(shop.insert_sql());
  sign_in("Owner", "admin");

  struct Window {
    std::string from, to;          // as sent
    std::string hand_from, hand_to;  // the same instants as stored texts
  };
  const std::vector<Window> windows = {
      {"2024-03-01", "2024-03-20", "2024-03-01 00:00:00", "2024-03-20 00:00:00"},
      {"2024-03-03 00:00:00", "2024-03-07", "2024-03-03 00:00:00", "2024-03-07 00:00:00"},
      {"2024-03-05T12:00:00Z", "2024-03-12 06:00:00", "2024-03-05 12:00:00", "2024-03-12 06:00:00"},
      {"2024-03-11", "2024-03-14", "2024-03-11 00:00:00", "2024-03-14 00:00:00"},  // returns only
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.from + " .. " + w.to);
    const auto days = shop.daily(w.hand_from, w.hand_to);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(call_text("get_sales_trend_range", range(w.from, w.to)), json::to_text(expected_trend(days)));

    std::vector<HourlyTraffic> hours;
    for (const auto& [hour, h] : shop.hourly(w.hand_from, w.hand_to, false))
      hours.push_back({hour, h.transactions, db::cents_to_amount(h.revenue_cents),
                       h.transactions > 0 ? static_cast<double>(h.revenue_cents) / h.transactions / 100.0 : 0.0});
    EXPECT_EQ(call_text("get_peak_hours_analysis_range", range(w.from, w.to)), json::to_text(hours));

    std::vector<HourlySales> cells;
    for (const auto& [key, h] : shop.hourly(w.hand_from, w.hand_to, true))
      cells.push_back({key / 100, key % 100, h.transactions, db::cents_to_amount(h.revenue_cents)});
    EXPECT_EQ(call_text("get_peak_hours_matrix_range", range(w.from, w.to)), json::to_text(cells));

    EXPECT_EQ(call_text("get_realized_profit_stats_range", range(w.from, w.to)),
              json::to_text(expected_coverage(shop.profit(w.hand_from, w.hand_to))));
  }

  // The window of returns only: no sales, negative amounts, no coverage.
  const auto returns_only = shop.daily("2024-03-11 00:00:00", "2024-03-14 00:00:00");
  for (const auto& [day, d] : returns_only) {
    EXPECT_EQ(d.transactions, 0) << day;
    EXPECT_LT(d.revenue_cents, 0) << day;
  }
  const auto profit = call_value("get_realized_profit_stats_range", range("2024-03-11", "2024-03-14"));
  EXPECT_LT(*profit.get("total_revenue")->get_f64(), 0);
  EXPECT_EQ(json::json_value_to_text(*profit.get("coverage_percentage")), "0.0");

  // All time through the days forms; an empty or unreadable range gives nothing.
  for (const char* days : {"0", "-3"}) {
    EXPECT_EQ(call_text("get_sales_trend", std::string(R"({"days":)") + days + "}"),
              json::to_text(expected_trend(shop.daily("0000", "9999"))));
    EXPECT_EQ(call_text("get_realized_profit_stats", std::string(R"({"days":)") + days + "}"),
              json::to_text(expected_coverage(shop.profit("0000", "9999"))));
  }
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"2024-03-05", "2024-03-05"}, {"not a date", "2024-03-20"}, {"2024-03-01", "soon"}}) {
    for (const char* name : {"get_sales_trend_range", "get_peak_hours_analysis_range", "get_peak_hours_matrix_range"})
      EXPECT_EQ(call_text(name, range(from, to)), "[]") << name << " " << from << " " << to;
    EXPECT_EQ(call_text("get_realized_profit_stats_range", range(from, to)), json::to_text(ProfitCoverage{}));
  }
}

TEST_F(ProfitAndTrend, DayWindowsRollBackFromNow) {
  sign_in("Amel", "cashier");
  exec("INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents) VALUES "
       "(1, 'A', 'a', 10, 1000, 4, 400)");
  // 2 hours, 30 hours and 10 days ago; a return of the oldest an hour ago.
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, subtotal_cents) "
       "VALUES (1, datetime('now', '-2 hours'), 't', 10, 1000, 1, 1000), "
       "(2, datetime('now', '-30 hours'), 't', 20, 2000, 2, 2000), "
       "(3, datetime('now', '-10 days'), 't', 40, 4000, 4, 4000)");
  exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "subtotal_cents) VALUES (1, 1, 'A', 'a', 1, 10, 10, 1000), (2, 1, 'A', 'a', 2, 10, 20, 2000), "
       "(3, 1, 'A', 'a', 4, 10, 40, 4000)");
  exec("INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount_cents, status, "
       "completed_at) VALUES (3, 'A', 'a', 1, 500, 'COMPLETED', datetime('now', '-1 hours'))");

  const auto day_of = [&](const char* offset) { return sql_text(std::string("DATE('now', '") + offset + "')"); };
  const auto hour_of = [&](const char* offset) {
    return std::stoi(sql_text(std::string("strftime('%H', 'now', '") + offset + "')"));
  };
  // One day is the last 24 hours, not the calendar day: the sale of 2 hours
  // ago counts even just after midnight, the one of 30 hours ago never.
  std::map<std::string, test::DayFigures> one_day;
  one_day[day_of("-2 hours")] = {1000, 1, 1};
  auto& returned = one_day[day_of("-1 hours")];
  returned.revenue_cents -= 500;
  returned.items -= 1;
  EXPECT_EQ(call_text("get_sales_trend", R"({"days":1})"), json::to_text(expected_trend(one_day)));
  auto two_days = one_day;
  two_days[day_of("-30 hours")] = {2000, 1, 2};
  EXPECT_EQ(call_text("get_sales_trend", R"({"days":2})"), json::to_text(expected_trend(two_days)));

  std::map<int, HourlyTraffic> hours;
  hours[hour_of("-2 hours")] = {hour_of("-2 hours"), 1, 10.0, 10.0};
  auto& return_hour = hours[hour_of("-1 hours")];
  return_hour.hour = hour_of("-1 hours");
  return_hour.revenue -= 5.0;
  return_hour.avg_transaction_value = return_hour.transaction_count > 0 ? return_hour.revenue : 0.0;
  std::vector<HourlyTraffic> hour_list;
  for (const auto& [hour, h] : hours) hour_list.push_back(h);
  EXPECT_EQ(call_text("get_peak_hours_analysis", R"({"days":1})"), json::to_text(hour_list));
  const auto all_hours = call_value("get_peak_hours_analysis", R"({"days":0})");
  std::int64_t sales = 0;
  for (const auto& h : all_hours.as_array()) sales += *h.get("transaction_count")->get_i64();
  EXPECT_EQ(sales, 3);

  // 10.00 sold at a cost of 4.00; the return takes back its 5.00 and its
  // margin of 1.00 (5.00 less one unit at 4.00).
  EXPECT_EQ(call_text("get_realized_profit_stats", R"({"days":1})"),
            json::to_text(ProfitCoverage{5.0, 5.0, 0.0, 5.0, 1, 0, 1, 100.0}));
  EXPECT_EQ(call_text("get_realized_profit_stats", R"({"days":11})"),
            json::to_text(ProfitCoverage{65.0, 65.0, 0.0, 41.0, 1, 0, 3, 100.0}));
}

TEST_F(ProfitAndTrend, BucketsAreUtcDaysHoursAndWeekdays) {
  sign_in("Amel", "cashier");
  // 01:30 at UTC+2 on Tuesday March 5 is 23:30 UTC on Monday March 4; a
  // time SQLite cannot read has no bucket and is left out.
  exec("INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count) VALUES "
       "('2024-03-05T01:30:00+02:00', 't', 10, 1000, 1), ('2024-03-05T10:15:00Z', 't', 20, 2000, 2), "
       "('sometime', 't', 99, 9900, 9)");
  EXPECT_EQ(call_text("get_sales_trend_range", range("2024-03-04", "2024-03-06")),
            R"([{"date":"2024-03-04","revenue":10.0,"transactions":1,"items_sold":1},)"
            R"({"date":"2024-03-05","revenue":20.0,"transactions":1,"items_sold":2}])");
  EXPECT_EQ(call_text("get_peak_hours_analysis_range", range("2024-03-04", "2024-03-06")),
            R"([{"hour":10,"transaction_count":1,"revenue":20.0,"avg_transaction_value":20.0},)"
            R"({"hour":23,"transaction_count":1,"revenue":10.0,"avg_transaction_value":10.0}])");
  EXPECT_EQ(call_text("get_peak_hours_matrix_range", range("2024-03-04", "2024-03-06")),
            R"([{"day":1,"hour":23,"transaction_count":1,"revenue":10.0},)"
            R"({"day":2,"hour":10,"transaction_count":1,"revenue":20.0}])");
  // A bound without a time ends the range at the start of that day.
  EXPECT_EQ(call_text("get_sales_trend_range", range("2024-03-04", "2024-03-05")),
            R"([{"date":"2024-03-04","revenue":10.0,"transactions":1,"items_sold":1}])");
  EXPECT_EQ(call_text("get_sales_trend", R"({"days":0})"),
            R"([{"date":"2024-03-04","revenue":10.0,"transactions":1,"items_sold":1},)"
            R"({"date":"2024-03-05","revenue":20.0,"transactions":1,"items_sold":2}])");

  // A day whose returns cancel its sales is still listed; an hour with only
  // returns has no average.
  exec("INSERT INTO returns (product_barcode, product_name, quantity, refund_amount_cents, status, completed_at) "
       "VALUES ('A', 'a', 2, 2000, 'COMPLETED', '2024-03-05 18:00:00')");
  EXPECT_EQ(call_text("get_sales_trend_range", range("2024-03-05", "2024-03-06")),
            R"([{"date":"2024-03-05","revenue":0.0,"transactions":1,"items_sold":0}])");
  EXPECT_EQ(call_text("get_peak_hours_analysis_range", range("2024-03-05", "2024-03-06")),
            R"([{"hour":10,"transaction_count":1,"revenue":20.0,"avg_transaction_value":20.0},)"
            R"({"hour":18,"transaction_count":0,"revenue":-20.0,"avg_transaction_value":0.0}])");
}

TEST_F(ProfitAndTrend, DiscountsAndCostsSplitTheRealizedProfit) {
  sign_in("Amel", "cashier");
  exec("PRAGMA foreign_keys = OFF;"  // line 5 names a product since deleted
       "INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents) VALUES "
       "(1, 'A', 'a', 10, 1000, 6, 600), (2, 'B', 'b', 5, 500, NULL, NULL);"
       // Sale 1: 20.00 of lines, 2.00 off spread 15.00 / 5.00 -> shares 150 and 50.
       "INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, subtotal_cents, "
       "discount_amount_cents) VALUES (1, '2024-03-01 10:00:00', 't', 18, 1800, 3, 2000, 200);"
       // Sale 2: a discount larger than its lines; sale 3: a discount without a subtotal spreads nothing.
       "INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, subtotal_cents, "
       "discount_amount_cents) VALUES (2, '2024-03-01 11:00:00', 't', 0, 0, 1, 1000, 5000), "
       "(3, '2024-03-01 12:00:00', 't', 7, 700, 2, 0, 300);"
       "INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "subtotal_cents, cost_price_cents_at_sale, item_status) VALUES "
       "(1, 1, 1, 'A', 'a', 1, 15, 15, 1500, NULL, 'completed'), "   // current cost 600
       "(2, 1, 2, 'B', 'b', 1, 5, 5, 500, NULL, 'completed'), "      // no cost
       "(3, 1, 1, 'A', 'a', 1, 9, 9, 900, NULL, 'voided'), "
       "(4, 2, 1, 'A', 'a', 1, 10, 10, 1000, 0, NULL), "             // cost frozen at 0
       "(5, 3, 77, 'Z', 'z', 2, 3.5, 7, 700, 200, 'completed');"     // frozen cost survives its product
       "PRAGMA foreign_keys = ON;");
  // Net 1350 + 450 + 0 + 700: costed 1350 (A) and 700 (Z) with profit
  // (1350 - 600) + (700 - 2 x 200) = 1050; without cost 450 (B) and 0 (A at 0).
  EXPECT_EQ(call_text("get_realized_profit_stats_range", range("2024-03-01", "2024-03-02")),
            R"({"total_revenue":25.0,"revenue_with_cost":20.5,"revenue_without_cost":4.5,"profit_from_costed":10.5,)"
            R"("products_sold_with_cost":2,"products_sold_without_cost":2,"total_sales":3,"coverage_percentage":82.0})");

  // A refund without a known cost lowers the total below the costed revenue:
  // coverage stops at 100. A refund smaller than the goods' cost takes back
  // no profit.
  exec("INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount_cents, status, "
       "completed_at) VALUES (1, 'B', 'b', 1, 1000, 'COMPLETED', '2024-03-01 13:00:00'), "
       "(1, 'A', 'a', 1, 500, 'completed', '2024-03-01 14:00:00')");
  EXPECT_EQ(call_text("get_realized_profit_stats_range", range("2024-03-01", "2024-03-02")),
            R"({"total_revenue":10.0,"revenue_with_cost":15.5,"revenue_without_cost":-5.5,"profit_from_costed":10.5,)"
            R"("products_sold_with_cost":2,"products_sold_without_cost":2,"total_sales":3,"coverage_percentage":100.0})");
}

TEST_F(ProfitAndTrend, TodaysRealizedProfitCountsTodaysCostedLines) {
  sign_in("Amel", "cashier");
  EXPECT_EQ(call_text("get_today_realized_profit"), "0.0");
  exec("PRAGMA foreign_keys = OFF;"
       "INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents) VALUES "
       "(1, 'A', 'a', 10, 1000, 6, 600), (2, 'B', 'b', 5, 500, NULL, NULL);"
       "INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, subtotal_cents, "
       "discount_amount_cents, payment_status) VALUES "
       "(1, datetime(date('now'), '+1 minute'), 't', 27, 2700, 4, 3000, 300, 'paid'), "
       "(2, datetime(date('now'), '-1 minute'), 't', 10, 1000, 1, 1000, 0, 'paid'), "
       "(3, datetime(date('now'), '+2 minutes'), 't', 10, 1000, 1, 1000, 0, 'unpaid');"
       "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "subtotal_cents, cost_price_cents_at_sale, item_status) VALUES "
       "(1, 1, 'A', 'a', 2, 10, 20, 2000, 550, 'completed'), "  // net 1800 - 2 x 550
       "(1, 2, 'B', 'b', 1, 5, 5, 500, NULL, 'completed'), "    // no cost
       "(1, 1, 'A', 'a', 1, 10, 10, 1000, NULL, 'voided'), "
       "(1, 77, 'Z', 'z', 1, 5, 5, 500, 100, 'completed'), "    // product gone: not counted here
       "(2, 1, 'A', 'a', 1, 10, 10, 1000, NULL, 'completed'), "
       "(3, 1, 'A', 'a', 1, 10, 10, 1000, NULL, 'completed');"
       "PRAGMA foreign_keys = ON;");
  exec("INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount_cents, status, "
       "completed_at) VALUES (1, 'A', 'a', 1, 900, 'COMPLETED', datetime(date('now'), '+3 minutes'))");
  EXPECT_EQ(call_text("get_today_realized_profit"), "7.0");
}

TEST_F(ProfitAndTrend, StockOnHandValuesCostedProductsApart) {
  sign_in("Amel", "cashier");
  EXPECT_EQ(call_text("get_profit_stats"),
            R"({"total_stock_profit":0.0,"total_sell_value":0.0,"total_cost_value":0.0,"potential_profit":0.0,)"
            R"("average_margin_percent":0.0,"products_with_cost":0,"products_without_cost":0,"total_products":0})");
  exec("INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity) VALUES "
       "('A', 'a', 10, 1000, 6, 600, 5), "     // costed: 4.00 margin x 5
       "('B', 'b', 8, 0, 2.5, NULL, 4), "      // older row: price 8.00 and cost 2.50 from the real columns
       "('C', 'c', 3, 300, 9, 0, 10), "        // cost column 0: not costed, whatever the real column says
       "('D', 'd', 2, 200, NULL, NULL, 7)");
  // Costed margin 2000 + 2200; sell 5000 + 3200 + 3000 + 1400; costed cost
  // 3000 + 1000; costed sell 8200.
  EXPECT_EQ(call_text("get_profit_stats"),
            json::to_text(StockProfitSummary{42.0, 126.0, 40.0, 42.0, 42.0 / 82.0 * 100.0, 2, 2, 4}));
}

}  // namespace
}  // namespace pos::sales
