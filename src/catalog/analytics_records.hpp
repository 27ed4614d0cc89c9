// The records of the product sales analytics, and the two rules derived from
// a product's stock that every reader of them shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace pos::catalog {

// How one product sold over a period, with the health of its stock.
struct ProductSalesStats {
  std::int64_t product_id = 0;
  std::string barcode;
  std::string name;
  std::string category;
  std::int32_t current_stock = 0;
  std::int32_t min_stock = 0;
  double price = 0.0;
  std::int64_t total_quantity_sold = 0;
  double total_revenue = 0.0;
  std::int64_t total_transactions = 0;
  double avg_quantity_per_sale = 0.0;
  std::optional<std::string> last_sold_date;
  double turnover_rate = 0.0;
  std::string stock_status;

  friend bool operator==(const ProductSalesStats&, const ProductSalesStats&) = default;
};
POS_RECORD(ProductSalesStats, "ProductSalesStats",
           field("product_id", &ProductSalesStats::product_id, required),
           field("barcode", &ProductSalesStats::barcode, required),
           field("name", &ProductSalesStats::name, required),
           field("category", &ProductSalesStats::category, required),
           field("current_stock", &ProductSalesStats::current_stock, required),
           field("min_stock", &ProductSalesStats::min_stock, required),
           field("price", &ProductSalesStats::price, required),
           field("total_quantity_sold", &ProductSalesStats::total_quantity_sold, required),
           field("total_revenue", &ProductSalesStats::total_revenue, required),
           field("total_transactions", &ProductSalesStats::total_transactions, required),
           field("avg_quantity_per_sale", &ProductSalesStats::avg_quantity_per_sale, required),
           field("last_sold_date", &ProductSalesStats::last_sold_date, optional),
           field("turnover_rate", &ProductSalesStats::turnover_rate, required),
           field("stock_status", &ProductSalesStats::stock_status, required));

// "Critical" at exactly 0; above the minimum "Healthy", or "Overstocked" past
// five times the minimum; anything else, negative stock included, "Low".
// Five times the minimum is taken in 64 bits so a huge minimum cannot wrap.
inline std::string_view product_stock_status(std::int32_t stock, std::int32_t min_stock) {
  if (stock == 0) return "Critical";
  if (min_stock < stock) return static_cast<std::int64_t>(min_stock) * 5 < stock ? "Overstocked" : "Healthy";
  return "Low";
}

// Revenue over the stock's value at the selling price; 0 when there is no
// positive stock value to turn over.
inline double product_turnover_rate(double revenue, double price, std::int64_t stock) {
  const double stock_value = static_cast<double>(stock) * price;
  return stock_value > 0.0 ? revenue / stock_value : 0.0;
}

}  // namespace pos::catalog
