// Paid sales per category text over a period: how many products carry the
// text, what they sold, their average current price and the category's share
// of the period's paid revenue. Reads only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalog/category_records.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::catalog {

// The last `days` × 24 hours up to now (UTC); 0 means all time. Every line of
// a paid sale counts, whatever its own status.
Result<std::vector<CategorySales>> db_get_category_analytics(db::Database& db, std::int32_t days);

// From `start` (included) to `end` (excluded), both read by the database's
// datetime(); voided lines of paid sales are left out. A start or end that
// datetime() cannot read selects no sale line.
Result<std::vector<CategorySales>> query_category_analytics(db::Database& db, std::string_view start,
                                                            std::string_view end);

// One row of the per-category statement, given the period's paid revenue in
// currency units: category, product count, revenue in cents, quantity,
// average price in cents.
Result<CategorySales> read_category_sales_row(const db::Row& row, double period_revenue);

}  // namespace pos::catalog
