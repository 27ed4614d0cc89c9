// How likely a sales goal is: Monte Carlo runs over products whose daily
// sales rate is gamma distributed and whose units sold are Poisson around it.
// Seeded, so the same inputs always show the same figures.
#pragma once

#include <cstdint>
#include <vector>

#include "sales/random_draws.hpp"

namespace pos::sales {

// One line of a goal plan.
struct GoalPlanLine {
  std::size_t product_index = 0;  // position in the plan's product list
  std::int32_t max_units = 0;     // the most units the line may sell
  bool takes_part = false;
};

struct GoalSimulation {
  double p10 = 0;
  double p50 = 0;
  double p90 = 0;
  std::vector<double> totals;  // the run totals, ascending
};

inline constexpr int kGoalSimulationRuns = 5000;

// 5,000 runs: for each taking-part line with a unit limit above 0, a gamma
// daily rate times `days` as a Poisson mean, units capped at the limit, times
// the product's profit per unit. A line naming a position outside `products`
// is left out of the runs. No plan line: all percentiles 0 and one total 0.
GoalSimulation simulate_goal_profit(const std::vector<ProductSimStats>& products,
                                    const std::vector<GoalPlanLine>& lines, std::int32_t days, std::uint64_t seed);

// The share, in steps of 0.001, of 1,000 runs in which a product with this
// gamma daily rate sells at least `needed` units in `days`. Needed below 1
// answers 0 and draws nothing.
double simulate_goal_probability(double shape, double rate, std::int32_t needed, std::int32_t days,
                                 std::uint64_t seed);

}  // namespace pos::sales
