#include "sales/profit_stats_store.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "sales/sales_stats_sql.hpp"
#include "sales/stats_sql.hpp"

namespace pos::sales {
namespace {

// A line's subtotal, its sale's subtotal and its sale's discount, in cents.
constexpr std::string_view kLineCents =
    "(CASE WHEN si.subtotal_cents != 0 OR si.subtotal = 0 THEN si.subtotal_cents "
    "ELSE CAST(ROUND(si.subtotal * 100) AS INTEGER) END)";
constexpr std::string_view kSaleSubtotalCents =
    "(CASE WHEN s.subtotal_cents IS NOT NULL OR s.subtotal IS NULL THEN COALESCE(s.subtotal_cents, 0) "
    "ELSE CAST(ROUND(s.subtotal * 100) AS INTEGER) END)";
constexpr std::string_view kSaleDiscountCents =
    "(CASE WHEN COALESCE(s.discount_amount_cents, 0) != 0 OR COALESCE(s.discount_amount, 0) = 0 "
    "THEN COALESCE(s.discount_amount_cents, 0) ELSE CAST(ROUND(s.discount_amount * 100) AS INTEGER) END)";

// A product's price and cost in cents, for the stock figures (no alias).
constexpr std::string_view kPriceCents =
    "(CASE WHEN price_cents != 0 OR price = 0 THEN price_cents ELSE CAST(ROUND(price * 100) AS INTEGER) END)";
constexpr std::string_view kCostCents =
    "(CASE WHEN cost_price_cents IS NOT NULL OR cost_price IS NULL THEN COALESCE(cost_price_cents, 0) "
    "ELSE CAST(ROUND(cost_price * 100) AS INTEGER) END)";

// The line's net revenue: its subtotal less its share of the sale's
// discount, never below 0. A sale without a positive subtotal spreads nothing.
std::string net_line_cents() {
  const std::string share = fmt::format("(CASE WHEN {0} > 0 THEN CAST(ROUND({1} * {2} * 1.0 / {0}) AS INTEGER) ELSE 0 END)",
                                        kSaleSubtotalCents, kLineCents, kSaleDiscountCents);
  return fmt::format("MAX(0, {} - {})", kLineCents, share);
}

// The filters of a window and the values they bind; texts are views of the
// caller's arguments, which outlive the operation.
struct Window {
  std::string sales_filter;
  std::string returns_filter;
  std::vector<db::Param> params;
};

Window days_window(std::int32_t days) {
  if (days <= 0) return {};
  const std::string day = return_date_sql("r");
  return Window{
      .sales_filter = "AND datetime(s.timestamp) >= datetime('now', '-' || ?1 || ' days')",
      .returns_filter = fmt::format("AND datetime({}) >= datetime('now', '-' || ?1 || ' days')", day),
      .params = {db::Param(static_cast<std::int64_t>(days))},
  };
}

Window range_window(std::string_view start, std::string_view end) {
  const std::string day = return_date_sql("r");
  return Window{
      .sales_filter = "AND datetime(s.timestamp) >= datetime(?1) AND datetime(s.timestamp) < datetime(?2)",
      .returns_filter = fmt::format("AND datetime({0}) >= datetime(?1) AND datetime({0}) < datetime(?2)", day),
      .params = {db::Param(start), db::Param(end)},
  };
}

template <std::size_t N>
Result<std::array<std::int64_t, N>> read_sums(db::Connection& connection, const std::string& sql,
                                              const std::vector<db::Param>& params) {
  auto statement = TRY(db::conn_prepare_cached(connection, sql));
  return db::query_row(statement, params, [](const db::Row& row) -> Result<std::array<std::int64_t, N>> {
    std::array<std::int64_t, N> sums{};
    for (std::size_t i = 0; i < N; ++i) sums[i] = TRY(row.get_int64(static_cast<int>(i)));
    return sums;
  });
}

Result<ProfitCoverage> realized_profit(db::Database& db, const Window& window) {
  const std::string sales_sql = net_line_revenue_sql(window.sales_filter);
  const std::string returns_sql = completed_returns_sql(window.returns_filter);
  const std::string count_sql = "SELECT COUNT(*) FROM sales s WHERE s.payment_status = 'paid' " + window.sales_filter;

  auto guard = TRY(db.conn());
  const auto s = TRY(read_sums<6>(*guard, sales_sql, window.params));
  const auto r = TRY(read_sums<4>(*guard, returns_sql, window.params));
  // The count is a side figure: when it cannot be read the amounts still stand.
  std::int64_t sales_count = 0;
  if (auto count = read_sums<1>(*guard, count_sql, window.params)) sales_count = (*count)[0];

  ProfitCoverage coverage{
      .total_revenue = db::cents_to_amount(s[0] - r[0]),
      .revenue_with_cost = db::cents_to_amount(s[1] - r[1]),
      .revenue_without_cost = db::cents_to_amount(s[3] - r[3]),
      .profit_from_costed = db::cents_to_amount(s[2] - r[2]),
      .products_sold_with_cost = s[4],
      .products_sold_without_cost = s[5],
      .total_sales = sales_count,
      .coverage_percentage = 0.0,
  };
  if (coverage.total_revenue > 0) {
    coverage.coverage_percentage =
        std::clamp(std::max(coverage.revenue_with_cost, 0.0) / coverage.total_revenue * 100.0, 0.0, 100.0);
  }
  return coverage;
}

}  // namespace

std::string net_line_revenue_sql(std::string_view filter) {
  const std::string net = net_line_cents();
  const std::string cost = sale_item_cost_cents_sql("p");
  return fmt::format(
      "SELECT COALESCE(SUM({0}), 0), COALESCE(SUM(CASE WHEN {1} > 0 THEN {0} ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN {1} > 0 THEN {0} - (si.quantity * {1}) ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN {1} <= 0 THEN {0} ELSE 0 END), 0), "
      "COUNT(DISTINCT CASE WHEN {1} > 0 THEN si.product_id END), "
      "COUNT(DISTINCT CASE WHEN {1} <= 0 THEN si.product_id END) "
      "FROM sale_items si LEFT JOIN products p ON si.product_id = p.id JOIN sales s ON si.sale_id = s.id "
      "WHERE s.payment_status = 'paid' AND COALESCE(si.item_status, '') <> 'voided' {2}",
      net, cost, filter);
}

std::string completed_returns_sql(std::string_view filter) {
  const std::string refund = refund_cents_sql("r");
  const std::string unit_cost = returned_unit_cost_cents_sql("r", "p");
  return fmt::format(
      "SELECT COALESCE(SUM({0}), 0), COALESCE(SUM(CASE WHEN {1} > 0 THEN {0} ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN {1} > 0 THEN MAX(0, {0} - ({1} * COALESCE(r.quantity, 0))) ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN {1} <= 0 THEN {0} ELSE 0 END), 0) "
      "FROM returns r LEFT JOIN products p ON p.barcode = r.product_barcode "
      "WHERE {2} {3}",
      refund, unit_cost, counted_return_condition(), filter);
}

Result<ProfitCoverage> db_get_realized_profit_stats(db::Database& db, std::int32_t days) {
  return realized_profit(db, days_window(days));
}

Result<ProfitCoverage> db_get_realized_profit_stats_range(db::Database& db, std::string_view start,
                                                          std::string_view end) {
  return realized_profit(db, range_window(start, end));
}

Result<std::int64_t> today_realized_profit_cents(db::Connection& connection) {
  const std::string cost = sale_item_cost_cents_sql("p");
  const std::string sql = fmt::format(
      "SELECT COALESCE(SUM({0} - si.quantity * {1}), 0) "
      "FROM sale_items si JOIN products p ON si.product_id = p.id JOIN sales s ON si.sale_id = s.id "
      "WHERE s.payment_status = 'paid' AND COALESCE(si.item_status, '') <> 'voided' AND {1} > 0 "
      "AND DATE(s.timestamp) = DATE('now')",
      net_line_cents(), cost);
  return db::query_row(connection, sql, {}, db::read_int64);
}

Result<double> db_get_today_realized_profit(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::cents_to_amount(TRY(today_realized_profit_cents(*guard)));
}

std::string net_line_cents_sql() { return net_line_cents(); }

Result<std::int64_t> count_products(db::Connection& connection) {
  return db::query_row(connection, "SELECT COUNT(*) FROM products", {}, db::read_int64);
}

Result<StockProfitSummary> db_get_profit_stats(db::Database& db) {
  const std::string costed = fmt::format("WHERE {} > 0", kCostCents);
  const std::string margin_sql = fmt::format(
      "SELECT COALESCE(SUM(({} - {}) * stock_quantity), 0) FROM products {}", kPriceCents, kCostCents, costed);
  const std::string sell_sql = fmt::format("SELECT COALESCE(SUM({} * stock_quantity), 0) FROM products", kPriceCents);
  const std::string cost_sql =
      fmt::format("SELECT COALESCE(SUM({} * stock_quantity), 0) FROM products {}", kCostCents, costed);
  const std::string costed_sell_sql =
      fmt::format("SELECT COALESCE(SUM({} * stock_quantity), 0) FROM products {}", kPriceCents, costed);
  const std::string costed_count_sql = "SELECT COUNT(*) FROM products " + costed;

  auto guard = TRY(db.conn());
  const auto margin = TRY(db::query_row(*guard, margin_sql, {}, db::read_int64));
  const auto sell = TRY(db::query_row(*guard, sell_sql, {}, db::read_int64));
  const auto cost = TRY(db::query_row(*guard, cost_sql, {}, db::read_int64));
  const auto costed_sell = TRY(db::query_row(*guard, costed_sell_sql, {}, db::read_int64));
  const auto with_cost = TRY(db::query_row(*guard, costed_count_sql, {}, db::read_int64));
  const auto total = TRY(count_products(*guard));

  const double profit = db::cents_to_amount(margin);
  const double costed_value = db::cents_to_amount(costed_sell);
  return StockProfitSummary{
      .total_stock_profit = profit,
      .total_sell_value = db::cents_to_amount(sell),
      .total_cost_value = db::cents_to_amount(cost),
      .potential_profit = profit,
      .average_margin_percent = costed_value > 0 ? profit / costed_value * 100.0 : 0.0,
      .products_with_cost = with_cost,
      .products_without_cost = total - with_cost,
      .total_products = total,
  };
}

}  // namespace pos::sales
