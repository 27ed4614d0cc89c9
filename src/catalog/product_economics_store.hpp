// What each product earns and ties up over a period: price and cost, sales and
// revenue, unit and realized profit, margin, capital locked in stock, turnover
// and share of all revenue, searched, filtered to a preset view, sorted and
// paged, with totals for the filtered set.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::catalog {

struct ProductEconomicsQuery {
  std::int32_t days = 0;  // below 1: all time
  std::string view = "all";
  std::string sort_field = "revenue";
  std::string sort_dir = "desc";
  std::int64_t page = 1;
  std::int64_t page_size = 100;
  std::string search;    // trimmed and lower-cased into a LIKE pattern; % and _ stay wildcards
  std::string category;  // exact, untrimmed; empty for every category
};

// The page: {"rows", "total", "page", "page_size", "aggregates"}. Its three
// statements run under one hold of the connection, so the count, the sums and
// the rows agree.
Result<json::Value> db_list_product_economics(db::Database& db, const ProductEconomicsQuery& query);

// One row of the economics select (id, barcode, name, category, brand,
// supplier_id, price_cents, cost_cents, stock_quantity, qty_sold,
// revenue_cents, unit_profit_cents, margin, realized_profit_cents,
// capital_locked_cents, supplier_name) as the page's object, given the
// revenue of the whole catalogue in currency units.
Result<json::Value> product_economics_row(const db::Row& row, double catalog_revenue);

}  // namespace pos::catalog
