// What the product list, the catalogue statistics and the category facets
// answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "catalog/product_record.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::catalog {

// One page of the product list and the number of products matching its
// filters over all pages.
struct ProductsPage {
  std::vector<Product> products;
  std::int64_t total = 0;

  friend bool operator==(const ProductsPage&, const ProductsPage&) = default;
};
POS_RECORD(ProductsPage, "ProductsPage",
           field("products", &ProductsPage::products, required),
           field("total", &ProductsPage::total, required));

// Totals over the products that match the list's filters. The four stock
// classes are counted independently (a negative stock is in none of them),
// so they need not add up to the total.
struct InventorySummary {
  std::int64_t total_products = 0;
  std::int64_t in_stock_count = 0;
  std::int64_t low_stock_count = 0;
  std::int64_t critical_stock_count = 0;
  std::int64_t out_of_stock_count = 0;
  std::int64_t total_units = 0;
  double total_value = 0.0;  // stock at selling price, currency units
  std::int64_t with_barcode_count = 0;
  std::int64_t without_barcode_count = 0;

  friend bool operator==(const InventorySummary&, const InventorySummary&) = default;
};
POS_RECORD(InventorySummary, "InventorySummary",
           field("total_products", &InventorySummary::total_products, required),
           field("in_stock_count", &InventorySummary::in_stock_count, required),
           field("low_stock_count", &InventorySummary::low_stock_count, required),
           field("critical_stock_count", &InventorySummary::critical_stock_count, required),
           field("out_of_stock_count", &InventorySummary::out_of_stock_count, required),
           field("total_units", &InventorySummary::total_units, required),
           field("total_value", &InventorySummary::total_value, required),
           field("with_barcode_count", &InventorySummary::with_barcode_count, required),
           field("without_barcode_count", &InventorySummary::without_barcode_count, required));

// One facet: a category text as products carry it and how many match.
struct CategoryCount {
  std::string category;
  std::int64_t count = 0;

  friend bool operator==(const CategoryCount&, const CategoryCount&) = default;
};
POS_RECORD(CategoryCount, "CategoryCount",
           field("category", &CategoryCount::category, required),
           field("count", &CategoryCount::count, required));

// Column 0 the category text (NULL fails), column 1 the count.
Result<CategoryCount> read_category_count_row(const db::Row& row);

// The catalogue's size: every product, and those with a stock of exactly 0.
struct ProductCounts {
  std::int64_t total = 0;
  std::int64_t out_of_stock = 0;

  friend bool operator==(const ProductCounts&, const ProductCounts&) = default;
};
POS_RECORD(ProductCounts, "ProductCounts",
           field("total", &ProductCounts::total, required),
           field("out_of_stock", &ProductCounts::out_of_stock, required));

}  // namespace pos::catalog
