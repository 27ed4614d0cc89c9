// The product-list filter: eight optional filter texts become SQL conditions
// with numbered text parameters. The product page, the bulk read, the
// catalogue statistics and the category facets all build their WHERE clause
// here, so the same filters select the same products everywhere.
//
// No input ever reaches the SQL text: free texts travel as bound parameters,
// and keyword filters choose among fixed condition texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql_value.hpp"

// Stock classes, with m = min_stock and h = MAX(1, m / 2 truncated): in stock
// above m, low above h up to m, critical from 1 to h, out of stock at 0. The
// list filter and the statistics share these texts so the classes agree.
#define POS_STOCK_IN_STOCK_SQL "stock_quantity > min_stock"
#define POS_STOCK_LOW_SQL \
  "stock_quantity > 0 AND stock_quantity <= min_stock AND stock_quantity > MAX(1, CAST(min_stock / 2 AS INTEGER))"
#define POS_STOCK_LOW_OR_CRITICAL_SQL "stock_quantity > 0 AND stock_quantity <= min_stock"
#define POS_STOCK_CRITICAL_SQL "stock_quantity > 0 AND stock_quantity <= MAX(1, CAST(min_stock / 2 AS INTEGER))"
#define POS_STOCK_OUT_SQL "stock_quantity = 0"
// A barcode that is missing, empty or only blanks counts as none.
#define POS_HAS_BARCODE_SQL "TRIM(COALESCE(barcode, '')) != ''"
#define POS_NO_BARCODE_SQL "TRIM(COALESCE(barcode, '')) = ''"

namespace pos::catalog {

// The filters of the product screens, in the order they are applied. Each is
// trimmed of Unicode white space; absent, empty or blank adds nothing.
struct ProductFilters {
  std::optional<std::string> search{};          // name or barcode, LIKE "%text%"
  std::optional<std::string> category{};        // exact
  std::optional<std::string> stock_filter{};    // keyword
  std::optional<std::string> barcode_state{};   // keyword
  std::optional<std::string> profile_filter{};  // keyword
  std::optional<std::string> season{};          // exact
  std::optional<std::string> gender{};          // exact
  std::optional<std::string> collection{};      // exact
};

// Conditions and their parameters as a statement collects them. `next_number`
// is the number of the next "?N" placeholder; a fresh filter starts at 1.
struct SqlConditions {
  std::vector<std::string> conditions;
  std::vector<std::string> params;
  std::size_t next_number = 1;

  // The conditions joined with " AND ", or "1=1" when there is none.
  std::string where_clause() const;
  // The parameters as bindable values, in placeholder order; the texts must
  // outlive the returned views.
  std::vector<db::Param> bindable() const;
};

// Appends one condition per filter that is set (keywords outside their table
// add nothing) and one parameter per free-text filter, numbering each
// placeholder from `out.next_number`. Never fails.
void build_product_filter_sql(SqlConditions& out, const ProductFilters& filters);

// A date or date-time the user interface sends as a range bound, in the form
// sale timestamps are stored in: trimmed, a "T" at byte 10 becomes a blank, a
// trailing "Z"/"z" and any fractional seconds are dropped. A time-zone offset
// is kept as written.
std::string normalize_timestamp_text(std::string_view text);

// Appends "timestamp >= ?N" with the normalised start and "timestamp < ?N"
// with the normalised end, each only when its bound is given and not blank.
void append_timestamp_bounds(SqlConditions& out, const std::optional<std::string>& start,
                             const std::optional<std::string>& end);

}  // namespace pos::catalog
