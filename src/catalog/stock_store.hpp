// A product's on-hand count and cost price, and the two totals over the lines
// of a sale that the checkout's price checks rely on.
//
// Only `products.stock_quantity` is touched here: batches and variant stock
// keep their own counts and never follow a change of this one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::catalog {

// Sets the count. Refused below 0, for a handset above 1 or (while the phone
// register still holds it) at 0, and for an unknown barcode.
Result<void> db_update_product_stock(db::Database& db, std::string_view barcode, std::int32_t new_stock);

// Adds `delta` to the count and answers the stored result; a result below 1
// is stored as 0 (a decrement larger than the stock empties it) and one above
// the 32-bit range is held at its top.
Result<std::int32_t> db_increment_product_stock(db::Database& db, std::string_view barcode, std::int32_t delta);

// Stores the cost price (real and cents) and, when it moved by more than
// 0.0001 or the product had none, appends a `cost_price_history` row with
// `source`; both in one transaction. An unknown barcode is refused and
// leaves no history.
Result<void> db_update_product_cost_price(db::Database& db, std::string_view barcode, double cost_price,
                                          std::string_view source);

// The four fields of a sale line that the totals read.
struct PricedLine {
  std::int64_t product_id = 0;
  std::optional<std::int64_t> variant_id;
  std::int32_t quantity = 0;
  double unit_price = 0.0;  // charged, in currency units
};

struct CatalogTotals {
  std::int64_t catalog_total_cents = 0;
  // Catalogue value minus charged value: positive when sold below the catalogue.
  std::int64_t price_reduction_cents = 0;

  friend bool operator==(const CatalogTotals&, const CatalogTotals&) = default;
};

struct CostTotals {
  std::int64_t cost_total_cents = 0;
  // Cost minus net revenue: positive when the sale brings in less than the goods cost.
  std::int64_t below_cost_cents = 0;

  friend bool operator==(const CostTotals&, const CostTotals&) = default;
};

Result<CatalogTotals> catalog_price_totals(db::Database& db, std::span<const PricedLine> lines);
// `discount_cents` is the sale's discount; a negative one counts as 0.
Result<CostTotals> cost_totals(db::Database& db, std::span<const PricedLine> lines, std::int64_t discount_cents);

// Any list of sale lines with the members `product_id`, `variant_id`,
// `quantity` and `unit_price` (the checkout's sale line among them).
template <class Lines>
std::vector<PricedLine> priced_lines(const Lines& lines) {
  std::vector<PricedLine> out;
  for (const auto& line : lines)
    out.push_back(PricedLine{static_cast<std::int64_t>(line.product_id),
                             line.variant_id ? std::optional<std::int64_t>(*line.variant_id) : std::nullopt,
                             static_cast<std::int32_t>(line.quantity), static_cast<double>(line.unit_price)});
  return out;
}

// The catalogue value of the lines (a variant's price adjustment included)
// and the price reduction granted on them.
template <class Lines>
Result<CatalogTotals> get_catalog_unit_price_cents(db::Database& db, const Lines& lines) {
  return catalog_price_totals(db, priced_lines(lines));
}

// The cost of the lines and the amount by which the sale, after `discount_cents`,
// falls below it.
template <class Lines>
Result<CostTotals> get_product_cost_cents(db::Database& db, const Lines& lines, std::int64_t discount_cents) {
  return cost_totals(db, priced_lines(lines), discount_cents);
}

}  // namespace pos::catalog
