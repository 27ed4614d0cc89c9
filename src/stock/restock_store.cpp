#include "stock/restock_store.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "db/statement.hpp"
#include "stock/stock_level_clock.hpp"

namespace pos::stock {
namespace {

// ?1 is "now" (UTC).
#define POS_RESTOCK_SQL                                                                                     \
  "SELECT p.id, p.barcode, p.name, p.category, p.stock_quantity, p.min_stock, "                             \
  "COALESCE(SUM(fsi.quantity) / 30.0, 0) "                                                                  \
  "FROM products p LEFT JOIN (SELECT si.product_id, si.quantity FROM sale_items si "                        \
  "JOIN sales s ON si.sale_id = s.id WHERE s.payment_status = 'paid' "                                      \
  "AND s.timestamp >= datetime(?1, '-30 days') AND COALESCE(si.item_status, '') != 'voided'"                \
  ") fsi ON p.id = fsi.product_id "                                                                         \
  "GROUP BY p.id HAVING p.stock_quantity <= p.min_stock * 2 "                                               \
  "ORDER BY CASE WHEN p.stock_quantity <= 0 THEN 0 WHEN p.stock_quantity <= p.min_stock THEN 1 ELSE 2 END, " \
  "COALESCE(SUM(fsi.quantity) / 30.0, 0) DESC"

std::int64_t saturate_i32(std::int64_t value) {
  return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

Result<ReorderRecommendation> read_recommendation_row(const db::Row& row) {
  ReorderRecommendation product;
  product.current_stock = TRY(row.get_int32(4));
  product.min_stock = TRY(row.get_int32(5));
  product.avg_daily_sales = TRY(row.get_double(6));
  product.product_id = TRY(row.get_int64(0));
  product.barcode = TRY(row.get_text(1));
  product.name = TRY(row.get_text(2));
  product.category = TRY(row.get_text(3));
  judge_restock(product);
  return product;
}

}  // namespace

void judge_restock(ReorderRecommendation& product) {
  const std::int64_t stock = product.current_stock;
  const std::int64_t minimum = product.min_stock;
  const double rate = product.avg_daily_sales;
  product.days_until_stockout = stock <= 0 ? 0.0 : rate > 0 ? static_cast<double>(stock) / rate : 999.0;

  // Thirty days of demand, at least twice the minimum, less what is there;
  // worked in 64 bits so that no extreme count wraps round.
  const std::int64_t demand = saturate_i32(std::ceil(30.0 * rate));
  const std::int64_t target = std::max(demand, saturate_i32(2 * minimum));
  const std::int64_t order = target - stock;
  product.recommended_order_quantity = order < 1 ? 0 : static_cast<std::int32_t>(saturate_i32(order));

  const double days = product.days_until_stockout;
  product.priority = stock == 0                   ? "Critical"
                     : (stock <= minimum && rate > 0) ? "High"
                     : days < 7                  ? "High"
                     : days < 14                 ? "Medium"
                                                 : "Low";
}

Result<std::vector<ReorderRecommendation>> db_get_restock_recommendations(db::Database& db,
                                                                          std::chrono::system_clock::time_point now) {
  auto c = TRY(db.conn());
  return db::query_rows(*c, POS_RESTOCK_SQL, {utc_sql_time(now)}, read_recommendation_row);
}

Result<std::vector<ReorderRecommendation>> query_restock_candidates(db::Database& db, std::int64_t limit,
                                                                    std::chrono::system_clock::time_point now) {
  auto c = TRY(db.conn());
  return db::query_rows(*c, POS_RESTOCK_SQL " LIMIT ?2", {utc_sql_time(now), std::clamp<std::int64_t>(limit, 1, 50)},
                        read_recommendation_row);
}

}  // namespace pos::stock
