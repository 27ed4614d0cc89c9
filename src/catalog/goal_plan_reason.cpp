#include "catalog/goal_plan_reason.hpp"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace pos::catalog {
namespace {

std::int32_t whole_percent(double likelihood) {
  const double percent = std::round(likelihood * 100.0);
  if (std::isnan(percent)) return 0;
  if (percent <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (percent >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(percent);
}

}  // namespace

std::string goal_plan_item_reason(const GoalPlanItemEvidence& item, std::int32_t units, double likelihood,
                                  std::string_view role) {
  const double profit = static_cast<double>(units) * item.unit_profit;
  if (role == "core") {
    return fmt::format("Sold {:.0f} in the last 30 days across {} sale {}; {} units targets {:.2f} profit with about "
                       "{}% likelihood.",
                       item.sold_last_30_days, item.sale_days, item.sale_days == 1 ? "day" : "days", units, profit,
                       whole_percent(likelihood));
  }
  if (role == "buffer") {
    return fmt::format("Safety net item: posterior demand supports up to {} units, adding {:.2f} profit if core sales "
                       "run short.",
                       item.demand_ceiling, profit);
  }
  return fmt::format("Opportunistic item: high margin {:.2f} per unit, but demand evidence is limited for this "
                     "timeframe.",
                     item.unit_profit);
}

}  // namespace pos::catalog
