// Read-only analytics over the sales tables for the assistants' tools and the
// short sales questions. Only paid sales count, voided lines are left out
// where lines are summed, and returns are not subtracted: sales count as
// sold. A period is [start, end) as SQLite's datetime() reads the two texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::sales {

// Ranked lists take 1 to 50 rows whatever the caller asks.
std::int64_t clamp_analytics_limit(std::int64_t limit);

// Products by line revenue, best first: `product_id`, `barcode`, `name`,
// `category`, `quantity_sold`, `revenue`, `transactions`, `first_sale_at`,
// `last_sale_at`. `search` matches the product's name or barcode or the name
// the line was sold under; `category` the product's category.
Result<std::vector<json::Value>> query_top_products(const db::Database& db, std::string_view start,
                                                    std::string_view end, std::int64_t limit,
                                                    const std::optional<std::string>& search,
                                                    const std::optional<std::string>& category);

// `customers_with_sales`, `new_customers`, `repeat_customers`,
// `repeat_purchase_rate_percent`, `average_customer_revenue`.
Result<json::Value> query_customer_analytics(const db::Database& db, std::string_view start, std::string_view end);

// Units sold in the period against the units on hand now: `product_id`,
// `barcode`, `name`, `category`, `stock_on_hand`, `units_sold`,
// `sell_through_rate` (null without stock).
Result<std::vector<json::Value>> query_sell_through_rates(const db::Database& db, std::string_view start,
                                                          std::string_view end, std::int64_t limit,
                                                          const std::optional<std::string>& category);

// Discounts and voided lines per cashier: `staff_id`, `staff_name`,
// `discounted_sales`, `discount_total`, `sales_with_voided_items`.
Result<std::vector<json::Value>> query_void_discount_by_staff(const db::Database& db, std::string_view start,
                                                              std::string_view end, std::int64_t limit);

// `payment_method`, `transactions`, `revenue` per payment method, best first.
Result<std::vector<json::Value>> query_payment_method_breakdown(const db::Database& db, std::string_view start,
                                                                std::string_view end);

struct TodaySalesTotals {
  double revenue = 0;  // currency units
  std::int64_t count = 0;
};

// Today's (UTC, SQLite's clock) paid revenue and number of paid sales, on the
// connection the caller holds.
Result<TodaySalesTotals> sum_sales_totals(db::Connection& connection);

}  // namespace pos::sales
