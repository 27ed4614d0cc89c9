// The records of the sales figures: totals, realized profit, the value of the
// stock on hand, the daily trend, the hour profile and the weekday-by-hour
// matrix, and the scanner channel's counters. Amounts are currency units made
// from cents summed in the database; a non-finite amount is written as null.
#pragma once

#include <cstdint>
#include <string>

#include "json/record.hpp"
#include "sales/sale_record.hpp"

namespace pos::sales {

// SalesTotals (count, revenue and items of a set of paid sales) is the sale
// pages' record.

// Realized profit of a window and the share of its revenue whose cost is known.
struct ProfitCoverage {
  double total_revenue = 0.0;
  double revenue_with_cost = 0.0;
  double revenue_without_cost = 0.0;
  double profit_from_costed = 0.0;
  std::int64_t products_sold_with_cost = 0;
  std::int64_t products_sold_without_cost = 0;
  std::int64_t total_sales = 0;
  double coverage_percentage = 0.0;
  friend bool operator==(const ProfitCoverage&, const ProfitCoverage&) = default;
};
POS_RECORD(ProfitCoverage, "ProfitCoverage",
           field("total_revenue", &ProfitCoverage::total_revenue, required),
           field("revenue_with_cost", &ProfitCoverage::revenue_with_cost, required),
           field("revenue_without_cost", &ProfitCoverage::revenue_without_cost, required),
           field("profit_from_costed", &ProfitCoverage::profit_from_costed, required),
           field("products_sold_with_cost", &ProfitCoverage::products_sold_with_cost, required),
           field("products_sold_without_cost", &ProfitCoverage::products_sold_without_cost, required),
           field("total_sales", &ProfitCoverage::total_sales, required),
           field("coverage_percentage", &ProfitCoverage::coverage_percentage, required));

// The value of the stock on hand; "costed" products have a cost above 0.
struct StockProfitSummary {
  double total_stock_profit = 0.0;
  double total_sell_value = 0.0;
  double total_cost_value = 0.0;
  double potential_profit = 0.0;
  double average_margin_percent = 0.0;
  std::int64_t products_with_cost = 0;
  std::int64_t products_without_cost = 0;
  std::int64_t total_products = 0;
  friend bool operator==(const StockProfitSummary&, const StockProfitSummary&) = default;
};
POS_RECORD(StockProfitSummary, "StockProfitSummary",
           field("total_stock_profit", &StockProfitSummary::total_stock_profit, required),
           field("total_sell_value", &StockProfitSummary::total_sell_value, required),
           field("total_cost_value", &StockProfitSummary::total_cost_value, required),
           field("potential_profit", &StockProfitSummary::potential_profit, required),
           field("average_margin_percent", &StockProfitSummary::average_margin_percent, required),
           field("products_with_cost", &StockProfitSummary::products_with_cost, required),
           field("products_without_cost", &StockProfitSummary::products_without_cost, required),
           field("total_products", &StockProfitSummary::total_products, required));

// One UTC calendar day of the trend.
struct DailySales {
  std::string date;
  double revenue = 0.0;
  std::int64_t transactions = 0;
  std::int64_t items_sold = 0;
  friend bool operator==(const DailySales&, const DailySales&) = default;
};
POS_RECORD(DailySales, "DailySales",
           field("date", &DailySales::date, required),
           field("revenue", &DailySales::revenue, required),
           field("transactions", &DailySales::transactions, required),
           field("items_sold", &DailySales::items_sold, required));

// One UTC hour of the day over a whole window.
struct HourlyTraffic {
  std::int32_t hour = 0;
  std::int64_t transaction_count = 0;
  double revenue = 0.0;
  double avg_transaction_value = 0.0;
  friend bool operator==(const HourlyTraffic&, const HourlyTraffic&) = default;
};
POS_RECORD(HourlyTraffic, "HourlyTraffic",
           field("hour", &HourlyTraffic::hour, required),
           field("transaction_count", &HourlyTraffic::transaction_count, required),
           field("revenue", &HourlyTraffic::revenue, required),
           field("avg_transaction_value", &HourlyTraffic::avg_transaction_value, required));

// One cell of the weekday (0 = Sunday) by hour matrix, in UTC.
struct HourlySales {
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int64_t transaction_count = 0;
  double revenue = 0.0;
  friend bool operator==(const HourlySales&, const HourlySales&) = default;
};
POS_RECORD(HourlySales, "HourlySales",
           field("day", &HourlySales::day, required),
           field("hour", &HourlySales::hour, required),
           field("transaction_count", &HourlySales::transaction_count, required),
           field("revenue", &HourlySales::revenue, required));

// The scanner and terminal channel's counters as the dashboard shows them.
struct ScannerSessionStats {
  std::uint64_t barcodes_received = 0;
  std::uint64_t barcodes_typed = 0;
  std::uint64_t connection_count = 0;
  friend bool operator==(const ScannerSessionStats&, const ScannerSessionStats&) = default;
};
POS_RECORD(ScannerSessionStats, "ScannerSessionStats",
           field("barcodes_received", &ScannerSessionStats::barcodes_received, required),
           field("barcodes_typed", &ScannerSessionStats::barcodes_typed, required),
           field("connection_count", &ScannerSessionStats::connection_count, required));

}  // namespace pos::sales
