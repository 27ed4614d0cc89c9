// The plan toward a net profit target: what is still open after the profit
// already made, which products in stock to push and how many units of each,
// and how likely that is. Daily demand per product is a gamma rate (a shop
// prior updated with the product's last 90 days), period sales are Poisson
// draws; units are allocated in three tiers (core, buffer, stretch) and the
// plan is simulated 5,000 times. Every draw comes from seeded generators, so
// equal inputs on an unchanged database give an identical plan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/goal_plan_records.hpp"

namespace pos::staff {

// Target below 0 counts as 0, days are clamped to 1..365, a bound that is
// empty after trimming is absent. Holds the connection for its queries only,
// not for the simulations.
Result<ProfitGoalProgress> db_calculate_goal_plan(db::Database& db, double target_profit, std::int32_t days,
                                                  const std::optional<std::string>& period_start,
                                                  const std::optional<std::string>& period_end);

}  // namespace pos::staff
