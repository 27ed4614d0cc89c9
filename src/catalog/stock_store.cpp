#include "catalog/stock_store.hpp"

#include "catalog/product_row.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/handset_guards.hpp"

namespace pos::catalog {
namespace {

constexpr std::string_view kSetStock = "UPDATE products SET stock_quantity=?1 WHERE barcode=?2";
constexpr std::string_view kReadStock = "SELECT stock_quantity FROM products WHERE barcode = ?1";
constexpr std::string_view kWriteStock = "UPDATE products SET stock_quantity = ?1 WHERE barcode = ?2";
constexpr std::string_view kReadCost = "SELECT cost_price FROM products WHERE barcode=?1";
constexpr std::string_view kSetCost = "UPDATE products SET cost_price=?1, cost_price_cents=?2 WHERE barcode=?3";
constexpr std::string_view kAppendCostHistory = R"sql(
INSERT INTO cost_price_history (product_barcode, old_cost, new_cost, changed_at, source)
VALUES (?1, ?2, ?3, datetime('now'), ?4)
)sql";
constexpr std::string_view kCatalogUnitPrice = R"sql(
SELECT
(CASE WHEN p.price_cents != 0 OR p.price = 0 THEN p.price_cents ELSE CAST(ROUND(p.price * 100) AS INTEGER) END)
+ COALESCE(CAST(ROUND(pv.price_adjustment * 100) AS INTEGER), 0)
FROM products p
LEFT JOIN product_variants pv ON pv.id = ?2 AND pv.product_barcode = p.barcode
WHERE p.id = ?1
)sql";
constexpr std::string_view kUnitCost = "SELECT COALESCE(" POS_PRODUCT_COST_CENTS_SQL ", 0) FROM products WHERE id=?1";

// A cost change smaller than this is noise from floating point, not a change.
constexpr double kCostTolerance = 0.0001;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Cent arithmetic holds at the 64-bit bounds instead of wrapping.
std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return b > 0 ? kMax : kMin;
}
std::int64_t sat_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? kMax : kMin;
}
std::int64_t sat_mul(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (!__builtin_mul_overflow(a, b, &out)) return out;
  return (a < 0) != (b < 0) ? kMin : kMax;
}

std::string not_found_message(std::string_view barcode) {
  return "Product '" + std::string(barcode) + "' not found";
}

}  // namespace

Result<void> db_update_product_stock(db::Database& db, std::string_view barcode, std::int32_t new_stock) {
  if (new_stock < 0) return std::unexpected(db::invalid_parameter_error("Stock quantity cannot be negative"));
  auto guard = TRY(db.conn());
  TRY(phone::guard_handset_quantity(*guard, barcode, new_stock));
  TRY(phone::guard_handset_zero_stock(*guard, barcode, new_stock));
  const auto changed = TRY(db::conn_execute(*guard, kSetStock, {new_stock, barcode}));
  if (changed != 1) return std::unexpected(db::invalid_parameter_error(not_found_message(barcode)));
  return {};
}

Result<std::int32_t> db_increment_product_stock(db::Database& db, std::string_view barcode, std::int32_t delta) {
  auto guard = TRY(db.conn());
  auto stock = TRY(db::query_optional_row(*guard, kReadStock, {barcode},
                                          [](const db::Row& row) { return row.get_int32(0); }));
  if (!stock) return db::sql_invalid_input_error_copy(not_found_message(barcode));
  const std::int64_t sum = static_cast<std::int64_t>(*stock) + delta;
  const auto next = static_cast<std::int32_t>(
      sum < 1 ? 0 : std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
  // The zero-stock guard is left out on purpose: a relative change that
  // empties a handset's count is the sale and return path at work.
  TRY(phone::guard_handset_quantity(*guard, barcode, next));
  TRY(db::conn_execute(*guard, kWriteStock, {next, barcode}));
  return next;
}

Result<void> db_update_product_cost_price(db::Database& db, std::string_view barcode, double cost_price,
                                          std::string_view source) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto old_cost = TRY(db::query_optional_row(*guard, kReadCost, {barcode},
                                             [](const db::Row& row) { return row.get_optional_double(0); }));
  if (!old_cost) return std::unexpected(db::invalid_parameter_error(not_found_message(barcode)));
  const auto changed =
      TRY(db::conn_execute(*guard, kSetCost, {cost_price, db::amount_to_cents(cost_price), barcode}));
  if (changed != 1) return std::unexpected(db::invalid_parameter_error(not_found_message(barcode)));
  const std::optional<double> previous = *old_cost;
  if (!previous || std::abs(*previous - cost_price) > kCostTolerance)
    TRY(db::conn_execute(*guard, kAppendCostHistory, {barcode, previous, cost_price, source}));
  return tx.commit();
}

Result<CatalogTotals> catalog_price_totals(db::Database& db, std::span<const PricedLine> lines) {
  auto guard = TRY(db.conn());
  auto statement = TRY(db::conn_prepare(*guard, kCatalogUnitPrice));
  CatalogTotals totals;
  for (const auto& line : lines) {
    const std::int64_t quantity = std::max<std::int32_t>(line.quantity, 0);
    const std::int64_t charged = std::max<std::int64_t>(db::amount_to_cents(line.unit_price), 0);
    const db::Param params[] = {line.product_id, line.variant_id};
    auto price = db::query_row(statement, params, [](const db::Row& row) { return row.get_int64(0); });
    std::int64_t catalogue = charged;  // an unknown product adds no reduction
    if (price) catalogue = std::max<std::int64_t>(*price, 0);
    else if (!db::is_no_rows(price.error())) return std::unexpected(price.error());
    totals.catalog_total_cents = sat_add(totals.catalog_total_cents, sat_mul(quantity, catalogue));
    totals.price_reduction_cents =
        sat_add(totals.price_reduction_cents, sat_mul(sat_sub(catalogue, charged), quantity));
  }
  return totals;
}

Result<CostTotals> cost_totals(db::Database& db, std::span<const PricedLine> lines, std::int64_t discount_cents) {
  auto guard = TRY(db.conn());
  auto statement = TRY(db::conn_prepare(*guard, kUnitCost));
  std::int64_t cost = 0;
  std::int64_t revenue = 0;
  for (const auto& line : lines) {
    const std::int64_t quantity = std::max<std::int32_t>(line.quantity, 0);
    const db::Param params[] = {line.product_id};
    auto unit = db::query_row(statement, params, [](const db::Row& row) { return row.get_int64(0); });
    std::int64_t unit_cost = 0;
    if (unit) unit_cost = std::max<std::int64_t>(*unit, 0);
    else if (!db::is_no_rows(unit.error())) return std::unexpected(unit.error());
    cost = sat_add(cost, sat_mul(quantity, unit_cost));
    const std::int64_t charged = db::amount_to_cents(line.unit_price);
    if (charged > 0) revenue = sat_add(revenue, sat_mul(quantity, charged));
  }
  const std::int64_t net_revenue = sat_sub(revenue, std::max<std::int64_t>(discount_cents, 0));
  return CostTotals{cost, sat_sub(cost, net_revenue)};
}

}  // namespace pos::catalog
