// Reads of the product list: the page with its total, every matching product
// at once, the catalogue statistics, the category facets and the plain
// product counts. Each holds the connection for its whole run, so a count and
// the rows it goes with see one state of the table. Nothing here writes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalog/product_filter.hpp"
#include "catalog/product_list_records.hpp"
#include "db/database.hpp"

namespace pos::catalog {

// Sort keys come from a fixed table ("price", "barcode", "category",
// "stock_quantity"; anything else sorts by name). Only a direction of exactly
// "asc" sorts ascending. Limit and offset reach the database unchanged: a
// negative limit means no bound, a negative offset counts as 0.
Result<ProductsPage> db_get_products_page(db::Database& db, std::int64_t offset, std::int64_t limit,
                                          const ProductFilters& filters, std::string_view sort_field,
                                          std::string_view sort_dir);

// Every matching product in the page's order. Fails with "Product result set
// exceeded supported bulk size" when the rows read fall short of the count.
Result<std::vector<Product>> db_get_all_matching_products(db::Database& db, const ProductFilters& filters,
                                                          std::string_view sort_field, std::string_view sort_dir);

// One aggregate pass over the products that the same filters select.
Result<InventorySummary> db_get_product_catalog_stats(db::Database& db, const ProductFilters& filters);

// Matching products per stored category text, ordered by the text with ASCII
// letters folded to lower case.
Result<std::vector<CategoryCount>> db_get_product_category_facets(db::Database& db, const ProductFilters& filters);

// Every product, and those with a stock of exactly 0; no filter.
Result<ProductCounts> db_get_product_counts(db::Database& db);

}  // namespace pos::catalog
