#include "catalog/variant_performance_store.hpp"

#include <string>

#include "db/row_reading.hpp"

namespace pos::catalog {
namespace {

// The counted lines are joined as one unit, so that a line of an unpaid sale
// drops out whole instead of leaving its quantity behind a missing sale.
constexpr std::string_view kSelect = R"sql(
SELECT pv.id AS variant_id, p.id AS product_id, p.name AS product_name, pv.size, pv.color, pv.sku AS variant_sku,
CAST(COALESCE(SUM(si.quantity), 0) AS INTEGER) AS qty_sold,
COALESCE(SUM(CASE WHEN si.subtotal_cents != 0 OR si.subtotal = 0 THEN CAST(si.subtotal_cents AS REAL) / 100.0 ELSE si.subtotal END), 0.0) AS revenue,
MAX(s.timestamp) AS last_sold_at, pv.stock_quantity AS current_stock
FROM product_variants pv
JOIN products p ON p.barcode = pv.product_barcode
)sql";
constexpr std::string_view kCountedLines =
    "LEFT JOIN (sale_items si JOIN sales s ON s.id = si.sale_id "
    "AND (s.payment_status = 'paid' OR s.payment_status IS NULL)";
constexpr std::string_view kStartBound = "s.timestamp >= ?";
constexpr std::string_view kEndBound = "s.timestamp <= ?";
constexpr std::string_view kOnVariant = ") ON si.variant_id = pv.id";
constexpr std::string_view kOnlySold = " WHERE si.id IS NOT NULL";
constexpr std::string_view kTail = " GROUP BY pv.id ORDER BY revenue DESC LIMIT ?";

}  // namespace

Result<VariantSales> read_variant_sales_row(const db::Row& row) { return db::read_record_row<VariantSales>(row); }

Result<std::vector<VariantSales>> db_get_variant_performance(db::Database& db, const std::optional<std::string>& start,
                                                             const std::optional<std::string>& end,
                                                             std::int64_t limit) {
  // The statement's shape depends only on which bounds are given; the
  // bounds themselves are bound parameters.
  std::string sql(kSelect);
  sql += kCountedLines;
  std::vector<db::SqlValue> params;
  if (start) {
    sql += " AND ";
    sql += kStartBound;
    params.emplace_back(*start);
  }
  if (end) {
    sql += " AND ";
    sql += kEndBound;
    params.emplace_back(*end);
  }
  sql += kOnVariant;
  if (start || end) sql += kOnlySold;
  sql += kTail;
  params.emplace_back(limit);

  std::vector<db::Param> bound(params.begin(), params.end());
  std::vector<VariantSales> out;
  auto guard = TRY(db.conn());
  TRY(db::for_each_row(*guard, sql, bound, [&](const db::Row& row) -> Result<void> {
    out.push_back(TRY(read_variant_sales_row(row)));
    return {};
  }));
  return out;
}

}  // namespace pos::catalog
