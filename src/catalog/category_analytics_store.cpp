#include "catalog/category_analytics_store.hpp"

#include <span>

#include "db/row_reading.hpp"

namespace pos::catalog {
namespace {

// A sale line's subtotal in cents; lines written before the cents column
// was filled fall back to the real column.
#define POS_LINE_CENTS_SQL \
  "CASE WHEN si.subtotal_cents != 0 OR si.subtotal = 0 THEN si.subtotal_cents ELSE CAST(ROUND(si.subtotal * 100) AS INTEGER) END"
#define POS_PRICE_CENTS_SQL \
  "CASE WHEN p.price_cents != 0 OR p.price = 0 THEN p.price_cents ELSE CAST(ROUND(p.price * 100) AS INTEGER) END"

// The sale lines of a period, over `sale_items si JOIN sales s`.
#define POS_DAYS_LINES_SQL \
  "s.payment_status = 'paid' AND (? = 0 OR s.timestamp >= datetime('now', '-' || ? || ' days'))"
#define POS_RANGE_LINES_SQL                                                                   \
  "s.payment_status = 'paid' AND COALESCE(si.item_status, '') != 'voided' "                  \
  "AND datetime(s.timestamp) >= datetime(?1) AND datetime(s.timestamp) < datetime(?2)"

#define POS_PERIOD_TOTAL_SQL(lines)                                                             \
  "SELECT COALESCE(SUM(" POS_LINE_CENTS_SQL "), 0) FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE " lines

// Every category text of `products` is listed, sold or not. The average runs
// over the joined rows: a product counts once per matching line, once if none.
#define POS_PER_CATEGORY_SQL(lines)                                                                 \
  "SELECT p.category, COUNT(DISTINCT p.id), COALESCE(SUM(fsi.subtotal_cents), 0), "               \
  "COALESCE(SUM(fsi.quantity), 0), AVG(" POS_PRICE_CENTS_SQL ") "                                 \
  "FROM products p LEFT JOIN (SELECT si.product_id, si.quantity, " POS_LINE_CENTS_SQL                \
  " AS subtotal_cents FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE " lines ") fsi "     \
  "ON p.id = fsi.product_id GROUP BY p.category ORDER BY COALESCE(SUM(fsi.subtotal_cents), 0) DESC"

constexpr std::string_view kDaysTotal = POS_PERIOD_TOTAL_SQL(POS_DAYS_LINES_SQL);
constexpr std::string_view kDaysPerCategory = POS_PER_CATEGORY_SQL(POS_DAYS_LINES_SQL);
constexpr std::string_view kRangeTotal = POS_PERIOD_TOTAL_SQL(POS_RANGE_LINES_SQL);
constexpr std::string_view kRangePerCategory = POS_PER_CATEGORY_SQL(POS_RANGE_LINES_SQL);

// Both statements run under one hold of the lock, so the total and the
// categories see the same sales.
Result<std::vector<CategorySales>> run_analytics(db::Database& db, std::string_view total_sql,
                                                 std::string_view per_category_sql, std::span<const db::Param> params) {
  auto g = TRY(db.conn());
  auto total = TRY(db::conn_prepare(*g, total_sql));
  const double period_revenue = db::cents_to_amount(TRY(db::query_row(total, params, db::read_int64)));

  std::vector<CategorySales> lines;
  TRY(db::for_each_row(*g, per_category_sql, params, [&](const db::Row& row) -> Result<void> {
    lines.push_back(TRY(read_category_sales_row(row, period_revenue)));
    return {};
  }));
  return lines;
}

}  // namespace

Result<CategorySales> read_category_sales_row(const db::Row& row, double period_revenue) {
  CategorySales line;
  line.total_revenue = db::cents_to_amount(TRY(row.get_int64(2)));
  line.category = TRY(row.get_text(0));
  line.total_products = TRY(row.get_int64(1));
  line.total_quantity_sold = TRY(row.get_int64(3));
  line.avg_price = TRY(row.get_double(4)) / 100.0;
  line.contribution_percentage = period_revenue > 0 ? line.total_revenue / period_revenue * 100.0 : 0.0;
  return line;
}

Result<std::vector<CategorySales>> db_get_category_analytics(db::Database& db, std::int32_t days) {
  const db::Param params[] = {days, days};
  return run_analytics(db, kDaysTotal, kDaysPerCategory, params);
}

Result<std::vector<CategorySales>> query_category_analytics(db::Database& db, std::string_view start,
                                                            std::string_view end) {
  const db::Param params[] = {start, end};
  return run_analytics(db, kRangeTotal, kRangePerCategory, params);
}

}  // namespace pos::catalog
