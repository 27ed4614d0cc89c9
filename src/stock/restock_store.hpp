// Restock recommendations: every product at or below twice its minimum,
// judged by its sales of the last 30 days.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::stock {

struct ReorderRecommendation {
  std::int64_t product_id = 0;
  std::string barcode;
  std::string name;
  std::string category;
  std::int32_t current_stock = 0;
  std::int32_t min_stock = 0;
  double avg_daily_sales = 0.0;
  double days_until_stockout = 0.0;
  std::int32_t recommended_order_quantity = 0;
  std::string priority;

  friend bool operator==(const ReorderRecommendation&, const ReorderRecommendation&) = default;
};

POS_RECORD(ReorderRecommendation, "ReorderRecommendation",
           field("product_id", &ReorderRecommendation::product_id, required),
           field("barcode", &ReorderRecommendation::barcode, required),
           field("name", &ReorderRecommendation::name, required),
           field("category", &ReorderRecommendation::category, required),
           field("current_stock", &ReorderRecommendation::current_stock, required),
           field("min_stock", &ReorderRecommendation::min_stock, required),
           field("avg_daily_sales", &ReorderRecommendation::avg_daily_sales, required),
           field("days_until_stockout", &ReorderRecommendation::days_until_stockout, required),
           field("recommended_order_quantity", &ReorderRecommendation::recommended_order_quantity, required),
           field("priority", &ReorderRecommendation::priority, required));

// Fills days of stock, order quantity and priority from the product's
// current stock, minimum and daily sales rate.
void judge_restock(ReorderRecommendation& product);

// Out of stock first, then at or below the minimum, then up to twice the
// minimum; the fastest sellers first within each group. The 30 days end at
// `now` (UTC, like the sale times).
Result<std::vector<ReorderRecommendation>> db_get_restock_recommendations(db::Database& db,
                                                                          std::chrono::system_clock::time_point now);

// The same list cut to its first `limit` rows, the limit held to 1..50.
Result<std::vector<ReorderRecommendation>> query_restock_candidates(db::Database& db, std::int64_t limit,
                                                                    std::chrono::system_clock::time_point now);

}  // namespace pos::stock
