// The one-sentence explanation of a product line of the sales-goal plan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pos::catalog {

// What the plan knows of one product's evidence.
struct GoalPlanItemEvidence {
  double unit_profit = 0.0;
  double sold_last_30_days = 0.0;
  std::int64_t sale_days = 0;
  std::int64_t demand_ceiling = 0;  // units that the demand supports at most
};

// By role: "core" items cite their recent sales and the chance of reaching
// the target, "buffer" items the demand ceiling, any other role its margin.
// `likelihood` runs from 0 to 1 and is written as a whole percentage.
std::string goal_plan_item_reason(const GoalPlanItemEvidence& item, std::int32_t units, double likelihood,
                                  std::string_view role);

}  // namespace pos::catalog
