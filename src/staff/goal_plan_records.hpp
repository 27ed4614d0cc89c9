// The sales goal plan as the window receives it: the plan's figures and its
// product suggestions, keys in declaration order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace pos::staff {

// A product's recent sales, the evidence behind a suggestion.
struct GoalDemandEvidence {
  double units_7d = 0;
  double units_30d = 0;
  double units_90d = 0;
  std::int32_t distinct_days = 0;
  std::optional<std::string> last_sold_at;
};

POS_RECORD(GoalDemandEvidence, "GoalDemandEvidence",
           field("units_7d", &GoalDemandEvidence::units_7d, required),
           field("units_30d", &GoalDemandEvidence::units_30d, required),
           field("units_90d", &GoalDemandEvidence::units_90d, required),
           field("distinct_days", &GoalDemandEvidence::distinct_days, required),
           field("last_sold_at", &GoalDemandEvidence::last_sold_at, optional));

struct ReorderSuggestion {
  std::int64_t product_id = 0;
  std::string barcode;
  std::string name;
  std::string category;
  double price = 0;
  double cost_price = 0;
  double profit_per_unit = 0;
  double margin_percent = 0;
  std::int32_t stock_available = 0;
  std::int32_t suggested_qty = 0;
  double expected_profit = 0;
  double avg_daily_sales = 0;
  std::string feasibility;
  std::int32_t likely_units = 0;
  std::int32_t stretch_units = 0;
  double success_probability = 0;
  std::string tier;
  GoalDemandEvidence demand_evidence;
  std::string fit_reason;
};

POS_RECORD(ReorderSuggestion, "ReorderSuggestion",
           field("product_id", &ReorderSuggestion::product_id, required),
           field("barcode", &ReorderSuggestion::barcode, required),
           field("name", &ReorderSuggestion::name, required),
           field("category", &ReorderSuggestion::category, required),
           field("price", &ReorderSuggestion::price, required),
           field("cost_price", &ReorderSuggestion::cost_price, required),
           field("profit_per_unit", &ReorderSuggestion::profit_per_unit, required),
           field("margin_percent", &ReorderSuggestion::margin_percent, required),
           field("stock_available", &ReorderSuggestion::stock_available, required),
           field("suggested_qty", &ReorderSuggestion::suggested_qty, required),
           field("expected_profit", &ReorderSuggestion::expected_profit, required),
           field("avg_daily_sales", &ReorderSuggestion::avg_daily_sales, required),
           field("feasibility", &ReorderSuggestion::feasibility, required),
           field("likely_units", &ReorderSuggestion::likely_units, required),
           field("stretch_units", &ReorderSuggestion::stretch_units, required),
           field("success_probability", &ReorderSuggestion::success_probability, required),
           field("tier", &ReorderSuggestion::tier, required),
           field("demand_evidence", &ReorderSuggestion::demand_evidence, required),
           field("fit_reason", &ReorderSuggestion::fit_reason, required));

struct ProfitGoalProgress {
  double target_profit = 0;
  std::int32_t days = 1;
  std::string status;
  double total_achievable_profit = 0;
  double max_possible_profit = 0;
  double today_realized_profit = 0;
  double period_realized_profit = 0;
  double period_expenses = 0;
  double period_net_profit = 0;
  double remaining_net_profit_target = 0;
  std::optional<std::string> period_start;
  std::optional<std::string> period_end;
  std::vector<ReorderSuggestion> items;
  double plan_confidence = 0;
  double expected_profit_p10 = 0;
  double expected_profit_p50 = 0;
  double expected_profit_p90 = 0;
  double daily_profit_target = 0;
  std::optional<std::string> calibration_note;
  std::vector<std::string> risk_warnings;
  std::int64_t products_without_cost = 0;
  std::int64_t total_products = 0;
  double coverage_percent = 0;
};

POS_RECORD(ProfitGoalProgress, "ProfitGoalProgress",
           field("target_profit", &ProfitGoalProgress::target_profit, required),
           field("days", &ProfitGoalProgress::days, required),
           field("status", &ProfitGoalProgress::status, required),
           field("total_achievable_profit", &ProfitGoalProgress::total_achievable_profit, required),
           field("max_possible_profit", &ProfitGoalProgress::max_possible_profit, required),
           field("today_realized_profit", &ProfitGoalProgress::today_realized_profit, required),
           field("period_realized_profit", &ProfitGoalProgress::period_realized_profit, required),
           field("period_expenses", &ProfitGoalProgress::period_expenses, required),
           field("period_net_profit", &ProfitGoalProgress::period_net_profit, required),
           field("remaining_net_profit_target", &ProfitGoalProgress::remaining_net_profit_target, required),
           field("period_start", &ProfitGoalProgress::period_start, optional),
           field("period_end", &ProfitGoalProgress::period_end, optional),
           field("items", &ProfitGoalProgress::items, required),
           field("plan_confidence", &ProfitGoalProgress::plan_confidence, required),
           field("expected_profit_p10", &ProfitGoalProgress::expected_profit_p10, required),
           field("expected_profit_p50", &ProfitGoalProgress::expected_profit_p50, required),
           field("expected_profit_p90", &ProfitGoalProgress::expected_profit_p90, required),
           field("daily_profit_target", &ProfitGoalProgress::daily_profit_target, required),
           field("calibration_note", &ProfitGoalProgress::calibration_note, optional),
           field("risk_warnings", &ProfitGoalProgress::risk_warnings, required),
           field("products_without_cost", &ProfitGoalProgress::products_without_cost, required),
           field("total_products", &ProfitGoalProgress::total_products, required),
           field("coverage_percent", &ProfitGoalProgress::coverage_percent, required));

}  // namespace pos::staff
