#include "catalog/product_list_store.hpp"

#include <array>
#include <limits>
#include <string>

#include "catalog/product_row.hpp"
#include "db/row_reading.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::catalog {
namespace {

struct SortKey {
  std::string_view field;
  std::string_view expression;
};

// The only expressions that may follow ORDER BY; the caller's text picks one.
constexpr std::array kSortKeys{
    SortKey{"price", POS_PRODUCT_PRICE_CENTS_SQL},
    SortKey{"barcode", "barcode"},
    SortKey{"category", "category"},
    SortKey{"stock_quantity", "stock_quantity"},
};

std::string order_by(std::string_view sort_field, std::string_view sort_dir) {
  std::string_view expression = "name";
  for (const auto& key : kSortKeys)
    if (key.field == sort_field) expression = key.expression;
  return std::string(expression) + (sort_dir == "asc" ? " ASC" : " DESC");
}

SqlConditions filter_conditions(const ProductFilters& filters) {
  SqlConditions where;
  build_product_filter_sql(where, filters);
  return where;
}


#define POS_COUNT_WHERE(condition) "COALESCE(SUM(CASE WHEN " condition " THEN 1 ELSE 0 END), 0)"

// Stock times unit price is summed in whole cents; only the sum becomes
// currency units, so the value carries no per-row rounding.
constexpr std::string_view kCatalogStatsSelect =
    "SELECT COUNT(*), " POS_COUNT_WHERE(POS_STOCK_IN_STOCK_SQL) ", " POS_COUNT_WHERE(POS_STOCK_LOW_SQL) ", "
    POS_COUNT_WHERE(POS_STOCK_CRITICAL_SQL) ", " POS_COUNT_WHERE(POS_STOCK_OUT_SQL) ", "
    "COALESCE(SUM(stock_quantity), 0), "
    "COALESCE(SUM(stock_quantity * (" POS_PRODUCT_PRICE_CENTS_SQL ")) / 100.0, 0), "
    POS_COUNT_WHERE(POS_HAS_BARCODE_SQL) ", " POS_COUNT_WHERE(POS_NO_BARCODE_SQL) " FROM products WHERE ";

#undef POS_COUNT_WHERE

}  // namespace

Result<CategoryCount> read_category_count_row(const db::Row& row) {
  return db::read_record_row<CategoryCount>(row);
}

Result<ProductsPage> db_get_products_page(db::Database& db, std::int64_t offset, std::int64_t limit,
                                          const ProductFilters& filters, std::string_view sort_field,
                                          std::string_view sort_dir) {
  auto conn = TRY(db.conn());
  const SqlConditions where = filter_conditions(filters);
  const std::string clause = where.where_clause();
  std::vector<db::Param> params = where.bindable();

  ProductsPage page;
  auto count = TRY(db::conn_prepare(*conn, "SELECT COUNT(*) FROM products WHERE " + clause));
  page.total = TRY(db::query_row(count, params, db::read_int64));

  // Under the same hold of the connection the count already says when the
  // page cannot hold a row; the list's search then costs one pass, not two.
  const bool page_is_empty = page.total == 0 || limit == 0 || (offset > 0 && offset >= page.total);
  if (page_is_empty) return page;

  const std::size_t k = where.next_number;
  const std::string sql = std::string(kProductSelectSql) + "FROM products WHERE " + clause + " ORDER BY " +
                          order_by(sort_field, sort_dir) + " LIMIT ?" + std::to_string(k) + " OFFSET ?" +
                          std::to_string(k + 1);
  params.emplace_back(limit);
  params.emplace_back(offset);
  TRY(db::for_each_row(*conn, sql, params, [&](const db::Row& row) -> Result<void> {
    page.products.push_back(TRY(read_product_list_row(row)));
    return {};
  }));
  return page;
}

Result<std::vector<Product>> db_get_all_matching_products(db::Database& db, const ProductFilters& filters,
                                                          std::string_view sort_field, std::string_view sort_dir) {
  auto page = TRY(db_get_products_page(db, 0, std::numeric_limits<std::int64_t>::max(), filters, sort_field,
                                       sort_dir));
  if (page.total != static_cast<std::int64_t>(page.products.size()))
    return db::sql_invalid_input_error_copy("Product result set exceeded supported bulk size");
  return std::move(page.products);
}

Result<InventorySummary> db_get_product_catalog_stats(db::Database& db, const ProductFilters& filters) {
  auto conn = TRY(db.conn());
  const SqlConditions where = filter_conditions(filters);
  auto statement = TRY(db::conn_prepare(*conn, std::string(kCatalogStatsSelect) + where.where_clause()));
  return db::query_row(statement, where.bindable(), db::read_record_row<InventorySummary>);
}

Result<std::vector<CategoryCount>> db_get_product_category_facets(db::Database& db, const ProductFilters& filters) {
  auto conn = TRY(db.conn());
  const SqlConditions where = filter_conditions(filters);
  const std::string sql = "SELECT category, COUNT(*) FROM products WHERE " + where.where_clause() +
                          " GROUP BY category ORDER BY LOWER(category)";
  std::vector<CategoryCount> facets;
  TRY(db::for_each_row(*conn, sql, where.bindable(), [&](const db::Row& row) -> Result<void> {
    facets.push_back(TRY(read_category_count_row(row)));
    return {};
  }));
  return facets;
}

Result<ProductCounts> db_get_product_counts(db::Database& db) {
  auto conn = TRY(db.conn());
  ProductCounts counts;
  counts.total = TRY(db::query_row(*conn, "SELECT COUNT(*) FROM products", {}, db::read_int64));
  counts.out_of_stock =
      TRY(db::query_row(*conn, "SELECT COUNT(*) FROM products WHERE stock_quantity = 0", {}, db::read_int64));
  return counts;
}

}  // namespace pos::catalog
