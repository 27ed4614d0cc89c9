// The variants ranked by the revenue of their paid sales: what sells and
// what does not, with the stock left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "catalog/variant_records.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::catalog {

Result<VariantSales> read_variant_sales_row(const db::Row& row);

// Counts the lines of paid sales (or sales without a payment status) within
// the bounds, compared with the stored time stamp as text, both inclusive.
// Without bounds every variant of an existing product is listed, unsold ones
// with zeros; with a bound only variants with a counted line. Highest revenue
// first, at most `limit` rows (a negative limit lists all).
Result<std::vector<VariantSales>> db_get_variant_performance(db::Database& db, const std::optional<std::string>& start,
                                                             const std::optional<std::string>& end,
                                                             std::int64_t limit);

}  // namespace pos::catalog
