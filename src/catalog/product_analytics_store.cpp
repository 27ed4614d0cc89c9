#include "catalog/product_analytics_store.hpp"

#include <algorithm>

#include "catalog/product_row.hpp"
#include "db/row_reading.hpp"

namespace pos::catalog {
namespace {

// Per product over the counted sale lines `fsi`; the period condition of the
// lines goes between the two halves. A voided line was taken off the bill, so
// it is never counted as sold.
constexpr std::string_view kSelectHead =
    "SELECT p.id, p.barcode, p.name, p.category, p.stock_quantity, p.min_stock, " POS_PRODUCT_PRICE_CENTS_SQL
    ", COALESCE(SUM(fsi.quantity), 0), COALESCE(SUM(fsi.subtotal_cents), 0), COUNT(DISTINCT fsi.sale_id), "
    "CASE WHEN COUNT(DISTINCT fsi.sale_id) > 0 THEN CAST(SUM(fsi.quantity) AS REAL) / COUNT(DISTINCT fsi.sale_id) "
    "ELSE 0 END, MAX(fsi.timestamp) "
    "FROM products p LEFT JOIN (SELECT si.product_id, si.quantity, " POS_SALE_LINE_SUBTOTAL_CENTS_SQL
    " AS subtotal_cents, si.sale_id, s.timestamp FROM sale_items si JOIN sales s ON si.sale_id = s.id "
    "WHERE s.payment_status = 'paid' AND COALESCE(si.item_status, '') != 'voided' AND ";
// Equal revenues fall back to the product id, so pages of the same data
// always come in the same order.
constexpr std::string_view kSelectTail =
    ") fsi ON p.id = fsi.product_id GROUP BY p.id ORDER BY COALESCE(SUM(fsi.subtotal_cents), 0) DESC, p.id ASC";

std::string analytics_sql(std::string_view period, std::string_view suffix = {}) {
  std::string sql(kSelectHead);
  sql += period;
  sql += kSelectTail;
  sql += suffix;
  return sql;
}

}  // namespace

Result<ProductSalesStats> product_sales_stats_from_row(const db::Row& row) {
  ProductSalesStats stats;
  // The columns that feed the derived fields are read first.
  stats.current_stock = TRY(row.get_int32(4));
  stats.min_stock = TRY(row.get_int32(5));
  stats.price = db::cents_to_amount(TRY(row.get_int64(6)));
  stats.total_revenue = db::cents_to_amount(TRY(row.get_int64(8)));
  stats.product_id = TRY(row.get_int64(0));
  stats.barcode = TRY(row.get_text(1));
  stats.name = TRY(row.get_text(2));
  stats.category = TRY(row.get_text(3));
  stats.total_quantity_sold = TRY(row.get_int64(7));
  stats.total_transactions = TRY(row.get_int64(9));
  stats.avg_quantity_per_sale = TRY(row.get_double(10));
  stats.last_sold_date = TRY(row.get_optional_text(11));
  stats.turnover_rate = product_turnover_rate(stats.total_revenue, stats.price, stats.current_stock);
  stats.stock_status = product_stock_status(stats.current_stock, stats.min_stock);
  return stats;
}

Result<std::vector<ProductSalesStats>> db_get_product_analytics(db::Database& db, std::int32_t days) {
  static const std::string sql =
      analytics_sql("(?1 = 0 OR s.timestamp >= datetime('now', '-' || ?1 || ' days'))");
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, sql, {days}, product_sales_stats_from_row);
}

Result<std::vector<ProductSalesStats>> query_product_analytics(db::Database& db, const std::string& start,
                                                               const std::string& end, std::int64_t limit) {
  static const std::string sql = analytics_sql(
      "datetime(s.timestamp) >= datetime(?1) AND datetime(s.timestamp) < datetime(?2)", " LIMIT ?3");
  const std::int64_t capped = std::clamp<std::int64_t>(limit, 1, 50);
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, sql, {start, end, capped}, product_sales_stats_from_row);
}

}  // namespace pos::catalog
