// Sales totals net of completed returns, the scanner counters, the guards of
// the statistics commands, sales per staff member and the comparison of two
// periods.
#include <gtest/gtest.h>

#include "sales/period_comparison.hpp"
#include "sales/sales_stats_counters.hpp"
#include "sales/sales_stats_store.hpp"
#include "stats_test_support.hpp"

namespace pos::sales {
namespace {

using test::StatsTest;

class SalesStats : public StatsTest {};

std::string totals_text(std::int64_t sales, std::int64_t revenue_cents, std::int64_t items) {
  return json::to_text(SalesTotals{sales, db::cents_to_amount(revenue_cents), items});
}

TEST_F(SalesStats, AllTimeTotalsCountPaidSalesLessCompletedRefunds) {
  sign_in("Amel", "cashier");
  EXPECT_EQ(call_text("get_sales_stats"), R"({"total_sales":0,"total_revenue":0.0,"total_items":0})");
  EXPECT_EQ(call_text("get_today_stats"), R"({"total_sales":0,"total_revenue":0.0,"total_items":0})");

  const test::Shop shop;
  exec(shop.insert_sql());
  const auto expected = shop.totals("0000", "9999");
  // The hand sums must see every kind of row the rules tell apart.
  ASSERT_LT(expected.transactions, static_cast<std::int64_t>(shop.sales().size()));
  EXPECT_EQ(call_text("get_sales_stats"), totals_text(expected.transactions, expected.revenue_cents, expected.items));
}

TEST_F(SalesStats, TodayTakesReturnsOnTheDayTheyTookEffect) {
  sign_in("Amel", "cashier");
  // Today's first second counts, tomorrow's does not; nor yesterday's last.
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count) VALUES "
       "(1, datetime(date('now')), 'till', 10, 1000, 3), "
       "(2, datetime(date('now'), '-1 second'), 'till', 50, 5000, 5), "
       "(3, datetime(date('now', '+1 day')), 'till', 70, 7000, 7), "
       "(4, datetime('now', '-35 days'), 'till', 90, 9000, 9)");
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status) "
       "VALUES (5, datetime(date('now')), 'table 4', 30, 3000, 2, 'unpaid')");
  const auto add_return = [&](const std::string& status, const std::string& refund, int quantity,
                              const std::string& completed, const std::string& updated, const std::string& created) {
    exec("INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount, "
         "refund_amount_cents, status, completed_at, updated_at, created_at) VALUES (4, 'A', 'a', " +
         std::to_string(quantity) + ", " + refund + ", NULL, '" + status + "', " + completed + ", " + updated + ", " +
         created + ")");
  };
  const std::string today = "datetime(date('now'), '+1 hour')";
  const std::string yesterday = "datetime(date('now'), '-1 hour')";
  add_return("COMPLETED", "2.5", 1, today, yesterday, yesterday);    // a sale of last month, refunded today
  add_return("Completed", "1.0", 1, "''", today, yesterday);         // older spelling, dated by updated_at
  add_return("PENDING", "4.0", 1, "NULL", today, today);
  add_return("COMPLETED", "0", 1, today, today, today);              // nothing refunded: counts nowhere
  add_return("COMPLETED", "3.0", 1, yesterday, today, today);        // took effect yesterday
  EXPECT_EQ(call_text("get_today_stats"), totals_text(1, 1000 - 250 - 100, 3 - 1 - 1));

  // Returns outweighing the day's sales take it below zero.
  add_return("completed", "20.0", 4, today, today, today);
  EXPECT_EQ(call_text("get_today_stats"), totals_text(1, 650 - 2000, 1 - 4));
  EXPECT_EQ(call_text("get_sales_stats"), totals_text(4, 1000 + 5000 + 7000 + 9000 - 250 - 100 - 300 - 2000, 24 - 7));
}

TEST_F(SalesStats, EveryCommandNeedsAnActiveSessionAfterItsArguments) {
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"get_stats", "{}"},
      {"get_sales_stats", "{}"},
      {"get_today_stats", "{}"},
      {"get_profit_stats", "{}"},
      {"get_realized_profit_stats", R"({"days":7})"},
      {"get_realized_profit_stats_range", R"({"dateFrom":"2024-01-01","dateTo":"2024-02-01"})"},
      {"get_today_realized_profit", "{}"},
      {"get_sales_trend", R"({"days":7})"},
      {"get_sales_trend_range", R"({"dateFrom":"2024-01-01","dateTo":"2024-02-01"})"},
      {"get_peak_hours_analysis", R"({"days":7})"},
      {"get_peak_hours_analysis_range", R"({"dateFrom":"2024-01-01","dateTo":"2024-02-01"})"},
      {"get_peak_hours_matrix_range", R"({"dateFrom":"2024-01-01","dateTo":"2024-02-01"})"},
  };
  for (const auto& [name, body] : calls) EXPECT_EQ(call_text(name, body), "ERR: Authentication required") << name;
  sign_in("Old", "manager", /*active=*/false);
  for (const auto& [name, body] : calls)
    EXPECT_EQ(call_text(name, body), "ERR: Inactive user cannot perform this action") << name;
  session_.clear();

  // A bad argument is refused before the session is looked at.
  const std::vector<std::tuple<std::string, std::string, std::string>> refusals = {
      {"get_sales_trend", "{}", "invalid args `days` for command `get_sales_trend`: command get_sales_trend missing "
                                "required key days"},
      {"get_peak_hours_matrix_range", R"({"dateFrom":"2024-01-01"})",
       "invalid args `dateTo` for command `get_peak_hours_matrix_range`: command get_peak_hours_matrix_range "
       "missing required key dateTo"},
      {"get_realized_profit_stats", R"({"days":"7"})", "invalid args `days` for command `get_realized_profit_stats`"},
      {"get_peak_hours_analysis", R"({"days":3000000000})", "invalid args `days` for command `get_peak_hours_analysis`"},
      {"get_sales_trend_range", R"({"dateFrom":1,"dateTo":"2024-02-01"})",
       "invalid args `dateFrom` for command `get_sales_trend_range`"},
  };
  for (const auto& [name, body, prefix] : refusals)
    EXPECT_EQ(call_text(name, body).rfind("ERR: " + prefix, 0), 0u) << name << " " << body << ": " << call_text(name, body);
  EXPECT_EQ(denied_rows(), 0);
}

TEST_F(SalesStats, ScannerCountersAreCopiedForSignedInUsers) {
  sign_in("Amel", "cashier");
  auto& counters = scanner_counters();
  const auto before = counters.snapshot();
  ASSERT_EQ(before.connection_count, 0u);  // no channel runs in this binary
  counters.count_received();
  counters.count_received();
  counters.count_typed();
  std::uint64_t admitted = 0;
  while (admitted < 100 && counters.admit_connection()) ++admitted;
  EXPECT_EQ(admitted, ScannerCounters::kMaxConnections);

  EXPECT_EQ(call_text("get_stats"), fmt::format(R"({{"barcodes_received":{},"barcodes_typed":{},"connection_count":50}})",
                                                before.barcodes_received + 2, before.barcodes_typed + 1));
  for (std::uint64_t i = 0; i <= admitted; ++i) counters.release_connection();  // one release too many
  EXPECT_EQ(counters.snapshot().connection_count, 0u);
}

TEST_F(SalesStats, SalesPerStaffMemberRankPaidSalesOfTheWindow) {
  const auto nadia = add_user("Nadia", "cashier");
  const auto karim = add_user("Karim", "cashier");
  exec("INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, cashier_id, "
       "payment_status) VALUES "
       "('2024-03-01 09:00:00', 't', 10, 1000, 1, " + std::to_string(nadia) + ", 'paid'), "
       "('2024-03-01 10:00:00', 't', 12.34, 0, 2, " + std::to_string(nadia) + ", 'paid'), "  // older row: real total
       "('2024-03-01 11:00:00', 't', 99, 9900, 9, " + std::to_string(nadia) + ", 'unpaid'), "
       "('2024-03-01 12:00:00', 't', 30, 3000, 3, " + std::to_string(karim) + ", 'paid'), "
       "('2024-03-01 13:00:00', 't', 5, 500, 1, NULL, 'paid'), "
       "('2024-03-02 00:00:00', 't', 80, 8000, 8, " + std::to_string(nadia) + ", 'paid')");  // on the end bound
  exec("PRAGMA foreign_keys = OFF; INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, "
       "items_count, cashier_id) VALUES ('2024-03-01 14:00:00', 't', 7, 700, 4, 999); PRAGMA foreign_keys = ON;");

  const auto staff = [&](std::int64_t limit) {
    auto value = query_sales_by_staff(*db_, "2024-03-01", "2024-03-02", limit);
    EXPECT_TRUE(value) << value.error().message;
    return value ? json::json_value_to_text(*value) : "";
  };
  EXPECT_EQ(staff(10),
            R"([{"items_sold":3,"revenue":30.0,"staff_id":)" + std::to_string(karim) +
                R"(,"staff_name":"Karim","transactions":1},)"
                R"({"items_sold":3,"revenue":22.34,"staff_id":)" + std::to_string(nadia) +
                R"(,"staff_name":"Nadia","transactions":2},)"
                R"({"items_sold":5,"revenue":12.0,"staff_id":0,"staff_name":"Unattributed","transactions":2}])");
  EXPECT_EQ(staff(0), staff(1));
  EXPECT_EQ(json::parse_json_value_text(staff(2))->as_array().size(), 2u);

  std::string many = "BEGIN;";
  for (int i = 0; i < 55; ++i)
    many += "INSERT INTO users (name, role) VALUES ('u" + std::to_string(i) + "', 'cashier'); "
            "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, cashier_id) "
            "VALUES ('2024-03-01 15:00:00', 't', 1, 100, 1, last_insert_rowid());";
  exec(many + "COMMIT;");
  EXPECT_EQ(json::parse_json_value_text(staff(500))->as_array().size(), 50u);
}

TEST_F(SalesStats, PeriodComparisonSetsChangesAgainstThePreviousPeriod) {
  // March 1 and 2: 50.00 of sales less a 10.00 return. February: only a
  // return dated in it (its sale was earlier), so its revenue is -50.00.
  exec("INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count) VALUES "
       "('2024-03-01 10:00:00', 't', 20, 2000, 2), ('2024-03-02 11:00:00', 't', 40, 4000, 5), "
       "('2024-01-10 11:00:00', 't', 70, 7000, 5)");
  exec("INSERT INTO returns (product_barcode, product_name, quantity, refund_amount_cents, status, completed_at) VALUES "
       "('A', 'a', 1, 1000, 'COMPLETED', '2024-03-02 12:00:00'), ('A', 'a', 2, 5000, 'COMPLETED', '2024-02-05 09:00:00')");

  const auto compare = [&](const char* cs, const char* ce, const char* ps, const char* pe) {
    auto value = query_compare_sales_periods(*db_, cs, ce, ps, pe);
    EXPECT_TRUE(value) << value.error().message;
    return value ? json::json_value_to_text(*value) : "";
  };
  EXPECT_EQ(compare("2024-03-01", "2024-04-01", "2024-02-01", "2024-03-01"),
            R"({"basis":"Paid sales net of completed returns",)"
            R"("current":{"days_with_activity":2,"items_sold":6,"revenue":50.0,"transactions":2},)"
            R"("delta":{"items_sold":8,"revenue":100.0,"transactions":2},"items_sold_change_percent":400.0,)"
            R"("previous":{"days_with_activity":1,"items_sold":-2,"revenue":-50.0,"transactions":0},)"
            R"("revenue_change_percent":200.0,"transactions_change_percent":null})");
  // Nothing before: every change is unknown, the differences are plain.
  EXPECT_EQ(compare("2024-03-01", "2024-04-01", "2023-01-01", "2023-02-01"),
            R"({"basis":"Paid sales net of completed returns",)"
            R"("current":{"days_with_activity":2,"items_sold":6,"revenue":50.0,"transactions":2},)"
            R"("delta":{"items_sold":6,"revenue":50.0,"transactions":2},"items_sold_change_percent":null,)"
            R"("previous":{"days_with_activity":0,"items_sold":0,"revenue":0.0,"transactions":0},)"
            R"("revenue_change_percent":null,"transactions_change_percent":null})");
  const auto same = json::parse_json_value_text(compare("2024-03-01", "2024-04-01", "2024-03-01", "2024-04-01"));
  for (const char* key : {"revenue_change_percent", "transactions_change_percent", "items_sold_change_percent"})
    EXPECT_EQ(json::json_value_to_text(*same->get(key)), "0.0") << key;
  EXPECT_EQ(json::json_value_to_text(*same->get("delta")), R"({"items_sold":0,"revenue":0.0,"transactions":0})");
}

}  // namespace
}  // namespace pos::sales
