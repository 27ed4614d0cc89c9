#include "staff/goal_plan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "catalog/goal_plan_reason.hpp"
#include "db/statement.hpp"
#include "db/row_reading.hpp"
#include "db/value_helpers.hpp"
#include "sales/goal_simulation.hpp"
#include "sales/profit_stats_store.hpp"
#include "sales/random_draws.hpp"
#include "sales/sales_goal.hpp"
#include "sales/stats_sql.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kPriceCents =
    "(CASE WHEN p.price_cents != 0 OR p.price = 0 THEN p.price_cents ELSE CAST(ROUND(p.price * 100) AS INTEGER) END)";
constexpr std::string_view kCostCents =
    "(CASE WHEN p.cost_price_cents IS NOT NULL OR p.cost_price IS NULL THEN COALESCE(p.cost_price_cents, 0) "
    "ELSE CAST(ROUND(p.cost_price * 100) AS INTEGER) END)";
constexpr std::string_view kPeriodFilter =
    " AND datetime(s.timestamp) >= datetime(?1) AND datetime(s.timestamp) < datetime(?2)";
constexpr std::string_view kSalesJoin =
    " FROM sale_items si JOIN products p ON si.product_id = p.id JOIN sales s ON si.sale_id = s.id";

// One candidate product and the plan's working values.
struct PlanProduct {
  ReorderSuggestion base;  // the copied fields of an item
  double units_90d = 0;
  double days_observed = 0;
  double shape = 0;
  double rate = 0;
  double any_sale_probability = 0;
};

std::string product_sql() {
  return fmt::format(
      "SELECT p.id, p.barcode, p.name, {0}, {1}, p.stock_quantity, p.category, "
      "COALESCE(stats.units_30d, 0) / 30.0, COALESCE(stats.units_7d, 0), COALESCE(stats.units_30d, 0), "
      "COALESCE(stats.units_90d, 0), COALESCE(stats.distinct_sale_days, 0), stats.last_sold_at, "
      "CASE WHEN stats.first_sold_at IS NULL THEN 0.0 "
      "ELSE MIN(90.0, MAX(1.0, julianday('now') - julianday(stats.first_sold_at) + 1.0)) END "
      "FROM products p LEFT JOIN (SELECT si.product_id AS product_id, "
      "SUM(CASE WHEN s.timestamp >= datetime('now', '-7 days') THEN si.quantity ELSE 0 END) AS units_7d, "
      "SUM(CASE WHEN s.timestamp >= datetime('now', '-30 days') THEN si.quantity ELSE 0 END) AS units_30d, "
      "SUM(si.quantity) AS units_90d, COUNT(DISTINCT DATE(s.timestamp)) AS distinct_sale_days, "
      "MAX(s.timestamp) AS last_sold_at, MIN(s.timestamp) AS first_sold_at "
      "FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE s.payment_status = 'paid' "
      "AND COALESCE(si.item_status, '') <> 'voided' AND s.timestamp >= datetime('now', '-90 days') "
      "GROUP BY si.product_id) stats ON stats.product_id = p.id "
      "WHERE {1} > 0 AND p.stock_quantity > 0 ORDER BY ({0} - {1}) DESC, p.id ASC",
      kPriceCents, kCostCents);
}

Result<PlanProduct> read_product(const db::Row& row) {
  PlanProduct product;
  ReorderSuggestion& item = product.base;
  // Read in the order that decides which bad column is reported first.
  const std::int64_t price_cents = TRY(row.get_int64(3));
  const std::int64_t cost_cents = TRY(row.get_int64(4));
  item.stock_available = TRY(row.get_int32(5));
  item.avg_daily_sales = TRY(row.get_double(7));
  item.product_id = TRY(row.get_int64(0));
  item.barcode = TRY(row.get_text(1));
  item.name = TRY(row.get_text(2));
  item.category = TRY(row.get_text(6));
  item.demand_evidence.units_7d = TRY(row.get_double(8));
  item.demand_evidence.units_30d = TRY(row.get_double(9));
  product.units_90d = TRY(row.get_double(10));
  item.demand_evidence.units_90d = product.units_90d;
  item.demand_evidence.distinct_days = TRY(row.get_int32(11));
  item.demand_evidence.last_sold_at = TRY(row.get_optional_text(12));
  const double observed = TRY(row.get_double(13));
  product.days_observed = observed > 0 ? observed : 0.0;
  item.price = static_cast<double>(price_cents) / 100.0;
  item.cost_price = static_cast<double>(cost_cents) / 100.0;
  item.profit_per_unit = item.price - item.cost_price;
  item.margin_percent = item.price > 0 ? item.profit_per_unit / item.price * 100.0 : 0.0;
  return product;
}

// Saturating, NaN as 0.
std::int32_t to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

void model_demand(PlanProduct& product, sales::RatePrior prior, std::int32_t days) {
  ReorderSuggestion& item = product.base;
  const double d = static_cast<double>(days);
  product.shape = std::max(product.units_90d, 0.0) + prior.shape;
  product.rate = std::max(product.days_observed, 0.0) + prior.rate;
  const double mu = std::max(product.shape / product.rate, 0.0) * d;
  const double d_squared = static_cast<double>(days * days);
  const double sigma = std::sqrt(d_squared * product.shape / std::max(product.rate * product.rate, 1e-6) + mu);
  product.any_sale_probability =
      std::clamp(1.0 - std::pow(product.rate / (product.rate + d), product.shape), 0.0, 1.0);
  const double likely = product.any_sale_probability >= 0.55 ? std::max(std::floor(mu), 1.0)
                                                             : std::max(std::floor(mu - 0.25 * sigma), 0.0);
  item.likely_units = std::min(to_int32(likely), item.stock_available);
  if (item.likely_units < 1) item.likely_units = 0;
  item.stretch_units = std::min(to_int32(std::ceil(mu + 1.2816 * sigma)), item.stock_available);
  item.stretch_units = std::max(item.stretch_units, item.likely_units);
}

std::uint64_t plan_seed(double remaining, double target, std::int32_t days) {
  return std::rotl(std::bit_cast<std::uint64_t>(remaining), 17) +
         std::bit_cast<std::uint64_t>(target) * 0x9E3779B97F4A7C15ULL +
         static_cast<std::uint64_t>(static_cast<std::int64_t>(days)) * 0xBF58476D1CE4E5B9ULL + 17;
}

// Indexes of `products` that pass `keep`, by `key` descending, ties in product order.
template <class Keep, class Key>
std::vector<std::size_t> ranked(const std::vector<PlanProduct>& products, Keep keep, Key key) {
  std::vector<std::pair<double, std::size_t>> keyed;
  for (std::size_t i = 0; i < products.size(); ++i)
    if (keep(i)) keyed.emplace_back(key(i), i);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::size_t> order;
  for (const auto& [k, i] : keyed) order.push_back(i);
  return order;
}

ReorderSuggestion make_item(const PlanProduct& product, std::int32_t units, double probability, std::string tier,
                            std::string feasibility) {
  ReorderSuggestion item = product.base;
  item.suggested_qty = units;
  item.expected_profit = static_cast<double>(units) * item.profit_per_unit;
  item.success_probability = probability;
  item.feasibility = std::move(feasibility);
  item.fit_reason = catalog::goal_plan_item_reason(
      catalog::GoalPlanItemEvidence{.unit_profit = item.profit_per_unit,
                                    .sold_last_30_days = item.demand_evidence.units_30d,
                                    .sale_days = item.demand_evidence.distinct_days,
                                    .demand_ceiling = item.stretch_units},
      units, probability, tier);
  item.tier = std::move(tier);
  return item;
}

struct PlanFigures {
  std::vector<PlanProduct> products;
  std::int64_t total_products = 0;
  std::int64_t costed_products = 0;
  double today_profit = 0;
  double period_realized = 0;
  double period_expenses = 0;
  double period_net = 0;
  bool both_bounds = false;
};

Result<PlanFigures> read_figures(db::Database& db, const std::optional<std::string>& start,
                                 const std::optional<std::string>& end) {
  PlanFigures figures;
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  TRY(db::for_each_row(connection, product_sql(), {}, [&](const db::Row& row) -> Result<void> {
    figures.products.push_back(TRY(read_product(row)));
    return {};
  }));
  figures.total_products = TRY(db::query_row(connection, "SELECT COUNT(*) FROM products", {}, db::read_int64));
  figures.costed_products = TRY(db::query_row(
      connection,
      "SELECT COUNT(*) FROM products WHERE (CASE WHEN cost_price_cents IS NOT NULL OR cost_price IS NULL "
      "THEN COALESCE(cost_price_cents, 0) ELSE CAST(ROUND(cost_price * 100) AS INTEGER) END) > 0",
      {}, db::read_int64));
  figures.today_profit = db::cents_to_amount(TRY(sales::today_realized_profit_cents(connection)));
  figures.both_bounds = start && end;
  if (!figures.both_bounds) {
    figures.period_realized = std::round(figures.today_profit * 100.0) / 100.0;
    figures.period_net = figures.period_realized;
    return figures;
  }
  const std::string cost = sales::sale_item_cost_cents_sql("p");
  const std::string net_line = sales::net_line_cents_sql();
  const std::string profit_sql =
      fmt::format("SELECT COALESCE(SUM({} - (si.quantity * {})), 0){} WHERE {} > 0 AND s.payment_status = 'paid' "
                  "AND COALESCE(si.item_status, '') <> 'voided'{}",
                  net_line, cost, kSalesJoin, cost, kPeriodFilter);
  const std::string revenue_sql =
      fmt::format("SELECT COALESCE(SUM({}), 0){} WHERE s.payment_status = 'paid' "
                  "AND COALESCE(si.item_status, '') <> 'voided'",
                  net_line, kSalesJoin);
  const std::int64_t profit = TRY(db::query_row(connection, profit_sql, {*start, *end}, db::read_int64));
  const std::int64_t returns = TRY(sales::sum_completed_returns(connection, *start, *end));
  const std::int64_t expenses = TRY(sales::sum_expenses_cents_between(connection, start, end));
  const std::int64_t revenue =
      TRY(db::query_row(connection, revenue_sql + std::string(kPeriodFilter), {*start, *end}, db::read_int64));
  const std::int64_t costed_revenue = TRY(db::query_row(
      connection, revenue_sql + " AND " + cost + " > 0" + std::string(kPeriodFilter), {*start, *end}, db::read_int64));
  figures.period_realized = db::cents_to_amount(profit) - db::cents_to_amount(returns);
  figures.period_expenses = db::cents_to_amount(expenses);
  const double ratio =
      revenue >= 1 ? std::clamp(static_cast<double>(costed_revenue) / static_cast<double>(revenue), 0.0, 1.0) : 1.0;
  figures.period_net = figures.period_realized - ratio * figures.period_expenses;
  return figures;
}

std::optional<std::string> trimmed_bound(const std::optional<std::string>& bound) {
  if (!bound) return std::nullopt;
  const auto trimmed = db::trim_unicode(*bound);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

Result<ProfitGoalProgress> db_calculate_goal_plan(db::Database& db, double target_profit, std::int32_t days,
                                                  const std::optional<std::string>& period_start,
                                                  const std::optional<std::string>& period_end) {
  ProfitGoalProgress plan;
  const double target = std::max(target_profit, 0.0);
  const std::int32_t d = std::clamp(days, 1, 365);
  plan.target_profit = target;
  plan.days = d;
  plan.period_start = trimmed_bound(period_start);
  plan.period_end = trimmed_bound(period_end);

  PlanFigures figures = TRY(read_figures(db, plan.period_start, plan.period_end));
  std::vector<PlanProduct>& products = figures.products;
  plan.today_realized_profit = figures.today_profit;
  plan.period_realized_profit = figures.period_realized;
  plan.period_expenses = figures.period_expenses;
  plan.period_net_profit = figures.period_net;
  const double remaining = figures.both_bounds ? std::max(target - figures.period_net, 0.0) : target;
  plan.remaining_net_profit_target = remaining;
  plan.total_products = figures.total_products;
  plan.products_without_cost = figures.total_products - figures.costed_products;
  plan.coverage_percent = figures.total_products > 0 ? static_cast<double>(figures.costed_products) /
                                                           static_cast<double>(figures.total_products) * 100.0
                                                     : 0.0;

  std::vector<sales::ProductSimStats> stats;
  stats.reserve(products.size());
  for (const auto& product : products)
    stats.push_back({.units_sold = product.units_90d, .days_observed = product.days_observed});
  const sales::RatePrior prior = sales::estimate_rate_prior(stats);
  for (std::size_t i = 0; i < products.size(); ++i) {
    model_demand(products[i], prior, d);
    stats[i].shape = products[i].shape;
    stats[i].rate = products[i].rate;
    stats[i].profit_per_unit = products[i].base.profit_per_unit;
    plan.max_possible_profit += static_cast<double>(products[i].base.stock_available) * products[i].base.profit_per_unit;
  }

  const std::uint64_t seed = plan_seed(remaining, target, d);
  std::vector<sales::GoalPlanLine> allocations;
  std::map<std::size_t, std::int32_t> allocated;
  auto allocated_of = [&](std::size_t i) {
    const auto found = allocated.find(i);
    return found == allocated.end() ? 0 : found->second;
  };
  double planned = 0;

  // Core: the likeliest sellers until the target is covered.
  const auto core = ranked(
      products, [&](std::size_t i) { return products[i].base.likely_units > 0; },
      [&](std::size_t i) {
        const auto& p = products[i];
        return p.any_sale_probability * (p.base.profit_per_unit * p.base.likely_units) *
               std::max(std::log(static_cast<double>(p.base.demand_evidence.distinct_days) + 1.0), 0.25);
      });
  if (remaining > 0) {
    double open = remaining;
    for (std::size_t i : core) {
      if (open <= 0) break;
      const PlanProduct& p = products[i];
      const std::int32_t units = std::min({p.base.stock_available, p.base.likely_units,
                                           to_int32(std::ceil(open / p.base.profit_per_unit))});
      if (units <= 0) continue;
      const double probability =
          sales::simulate_goal_probability(p.shape, p.rate, units, d, static_cast<std::uint64_t>(i) + seed);
      const std::string feasibility = p.units_90d <= 0       ? "unknown"
                                      : probability >= 0.8   ? "easy"
                                      : probability >= 0.55  ? "moderate"
                                                             : "stretch";
      plan.items.push_back(make_item(p, units, probability, "core", feasibility));
      allocations.push_back({.product_index = i, .max_units = units, .takes_part = true});
      allocated[i] = units;
      planned += units * p.base.profit_per_unit;
      open -= units * p.base.profit_per_unit;
    }
  }

  // Buffer: a safety margin up to 120% of the target.
  const auto buffer = ranked(
      products,
      [&](std::size_t i) {
        return allocated_of(i) < products[i].base.stretch_units && products[i].any_sale_probability >= 0.25;
      },
      [&](std::size_t i) {
        const auto& p = products[i];
        return p.any_sale_probability * ((p.base.stretch_units - allocated_of(i)) * p.base.profit_per_unit);
      });
  for (std::size_t i : buffer) {
    if (!(planned < 1.2 * remaining && remaining > 0)) break;
    const PlanProduct& p = products[i];
    const std::int32_t a = allocated_of(i);
    const double gap = 1.2 * remaining - planned;
    const std::int32_t room = std::min(p.base.stock_available - a, p.base.stretch_units - a);
    if (room <= 0) continue;
    const std::int32_t needed = to_int32(std::ceil(gap / p.base.profit_per_unit));
    if (needed <= 0) continue;
    const std::int32_t units = std::min(room, needed);
    const double probability =
        sales::simulate_goal_probability(p.shape, p.rate, a + units, d, static_cast<std::uint64_t>(i) + seed + 10'000);
    const std::string feasibility = p.units_90d <= 0 ? "unknown" : probability >= 0.55 ? "moderate" : "stretch";
    plan.items.push_back(make_item(p, units, probability, "buffer", feasibility));
    const auto entry = std::find_if(allocations.begin(), allocations.end(),
                                    [&](const sales::GoalPlanLine& line) { return line.product_index == i; });
    if (entry == allocations.end()) {
      allocations.push_back({.product_index = i, .max_units = a + units, .takes_part = true});
    } else {
      entry->max_units = a + units;
    }
    allocated[i] = a + units;
    planned += units * p.base.profit_per_unit;
  }

  // Stretch: opportunistic high-margin units, outside the counted plan.
  const auto stretch = ranked(
      products, [&](std::size_t i) { return allocated_of(i) < products[i].base.stock_available; },
      [&](std::size_t i) { return products[i].base.profit_per_unit * std::max(products[i].any_sale_probability, 0.05); });
  for (std::size_t n = 0; n < stretch.size() && n < 5; ++n) {
    const std::size_t i = stretch[n];
    const PlanProduct& p = products[i];
    const std::int32_t a = allocated_of(i);
    const std::int32_t extra = std::min(p.base.stock_available, std::max(p.base.stretch_units, 1)) - a;
    if (extra < 1) continue;
    const double probability =
        sales::simulate_goal_probability(p.shape, p.rate, a + extra, d, static_cast<std::uint64_t>(i) + seed + 20'000);
    plan.items.push_back(make_item(p, extra, probability, "stretch", p.units_90d <= 0 ? "unknown" : "stretch"));
  }

  const sales::GoalSimulation simulation = sales::simulate_goal_profit(stats, allocations, d, seed + 30'000);
  plan.expected_profit_p10 = simulation.p10;
  plan.expected_profit_p50 = simulation.p50;
  plan.expected_profit_p90 = simulation.p90;
  if (remaining <= 0) {
    plan.plan_confidence = 1.0;
  } else if (!simulation.totals.empty()) {
    const auto reached = std::count_if(simulation.totals.begin(), simulation.totals.end(),
                                       [&](double total) { return total >= remaining; });
    plan.plan_confidence = static_cast<double>(reached) / static_cast<double>(simulation.totals.size());
  }

  if (remaining > 0 && plan.expected_profit_p10 < remaining)
    plan.risk_warnings.push_back(
        fmt::format("In the lower 10% of simulations, profit reaches {:.2f}, short of the {:.2f} target.",
                    plan.expected_profit_p10, remaining));
  if (remaining > 0 && plan.plan_confidence < 0.7)
    plan.risk_warnings.push_back("Limited demand evidence: treat Core as the best current path, not a guarantee.");
  if (std::any_of(plan.items.begin(), plan.items.end(), [](const ReorderSuggestion& item) { return item.tier == "stretch"; }))
    plan.risk_warnings.push_back("Stretch items are opportunistic and are not counted in the main confidence score.");
  if (remaining <= 0 || plan.plan_confidence >= 0.8) {
    plan.status = "achievable";
  } else if (planned >= 0.5 * remaining || plan.plan_confidence >= 0.4) {
    plan.status = "partially_achievable";
  } else {
    plan.status = "not_achievable";
  }
  plan.daily_profit_target = remaining / d;
  plan.total_achievable_profit = planned;
  return plan;
}

}  // namespace pos::staff
