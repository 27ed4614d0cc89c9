// How every product sold over a period: the analytics screen asks for the last
// N days, the assistant's tools for an explicit period with a row limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "catalog/analytics_records.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::catalog {

// A sale line's subtotal in cents, by the money rule of the schema (a line
// written before the cents column existed falls back to its real column).
#define POS_SALE_LINE_SUBTOTAL_CENTS_SQL \
  "CASE WHEN si.subtotal_cents != 0 OR si.subtotal = 0 THEN si.subtotal_cents " \
  "ELSE CAST(ROUND(si.subtotal * 100) AS INTEGER) END"

// One row of the product analytics select: id, barcode, name, category,
// stock, minimum stock, price cents, quantity sold, revenue cents, distinct
// sales, average quantity per sale, last sale time. Derives the turnover and
// the stock status. A column of the wrong type fails the row.
Result<ProductSalesStats> product_sales_stats_from_row(const db::Row& row);

// Every product, best revenue first, over the paid sales of the last `days`
// days (0 for all time, compared with the stored sale time in UTC).
Result<std::vector<ProductSalesStats>> db_get_product_analytics(db::Database& db, std::int32_t days);

// The same over the paid sales from `start` (included) to `end` (excluded),
// both texts that SQLite's datetime() understands; at most `limit` products,
// the limit held within 1 to 50.
Result<std::vector<ProductSalesStats>> query_product_analytics(db::Database& db, const std::string& start,
                                                               const std::string& end, std::int64_t limit);

}  // namespace pos::catalog
