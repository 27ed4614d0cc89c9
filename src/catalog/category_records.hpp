// The category list's record and the per-category sales line of the
// analytics. Products carry their category as plain text, so these records
// name categories by text; the list is a catalogue of names, not a constraint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::catalog {

// One row of `categories`. The id is absent for a category not stored yet;
// `icon` and `color` are keys of the user interface, stored as given.
struct Category {
  std::optional<std::int64_t> id;
  std::string name;
  std::string icon;
  std::optional<std::string> color;

  friend bool operator==(const Category&, const Category&) = default;
};
POS_RECORD(Category, "Category",
           field("id", &Category::id, optional),
           field("name", &Category::name, required),
           field("icon", &Category::icon, required),
           field("color", &Category::color, optional));

// One category's paid sales over a period. Money is in currency units;
// `contribution_percentage` is the category's share of all paid revenue of
// the period (0 when the period has none).
struct CategorySales {
  std::string category;
  std::int64_t total_products = 0;
  double total_revenue = 0.0;
  std::int64_t total_quantity_sold = 0;
  double avg_price = 0.0;
  double contribution_percentage = 0.0;

  friend bool operator==(const CategorySales&, const CategorySales&) = default;
};
POS_RECORD(CategorySales, "CategorySales",
           field("category", &CategorySales::category, required),
           field("total_products", &CategorySales::total_products, required),
           field("total_revenue", &CategorySales::total_revenue, required),
           field("total_quantity_sold", &CategorySales::total_quantity_sold, required),
           field("avg_price", &CategorySales::avg_price, required),
           field("contribution_percentage", &CategorySales::contribution_percentage, required));

}  // namespace pos::catalog
