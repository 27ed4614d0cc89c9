#include "sales/goal_simulation.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace pos::sales {

GoalSimulation simulate_goal_profit(const std::vector<ProductSimStats>& products,
                                    const std::vector<GoalPlanLine>& lines, std::int32_t days, std::uint64_t seed) {
  GoalSimulation result;
  if (lines.empty()) {
    result.totals.push_back(0.0);
    return result;
  }
  SimulationRng rng(seed);
  result.totals.reserve(kGoalSimulationRuns);
  for (int run = 0; run < kGoalSimulationRuns; ++run) {
    double total = 0;
    for (const auto& line : lines) {
      if (!line.takes_part || line.max_units <= 0 || line.product_index >= products.size()) continue;
      const auto& product = products[line.product_index];
      const double lambda = std::fmax(sample_gamma(product.shape, product.rate, rng) * days, 0.0);
      const std::int32_t units = std::max(std::min(sample_poisson(lambda, rng), line.max_units), 0);
      total += units * product.profit_per_unit;
    }
    result.totals.push_back(total);
  }
  // A total order, so a NaN profit cannot break the sort.
  std::ranges::sort(result.totals, [](double a, double b) { return std::strong_order(a, b) < 0; });
  const auto last = static_cast<double>(result.totals.size() - 1);
  const auto at = [&](double q) {
    const auto position = std::min(static_cast<std::size_t>(std::round(q * last)), result.totals.size() - 1);
    return result.totals[position];
  };
  result.p10 = at(0.10);
  result.p50 = at(0.50);
  result.p90 = at(0.90);
  return result;
}

double simulate_goal_probability(double shape, double rate, std::int32_t needed, std::int32_t days,
                                 std::uint64_t seed) {
  if (needed < 1) return 0.0;
  constexpr int kRuns = 1000;
  SimulationRng rng(seed);
  int reached = 0;
  for (int run = 0; run < kRuns; ++run) {
    const double lambda = sample_gamma(shape, rate, rng) * days;
    if (sample_poisson(lambda, rng) >= needed) ++reached;
  }
  return reached / 1000.0;
}

}  // namespace pos::sales
