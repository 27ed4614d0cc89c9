// Products whose purchase cost rose within a window of days, with what the
// rise did to their margin.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::purchasing {

// Window lengths are clamped to 1..kMaxCostIncreaseDays, so the cut-off is
// always a representable date.
inline constexpr std::int64_t kMaxCostIncreaseDays = 36500;

// The cut-off `days` (clamped) before `now`, as UTC "%Y-%m-%d %H:%M:%S": the
// form of `changed_at`, which the database writes in UTC.
std::string cost_increase_cutoff(std::chrono::system_clock::time_point now, std::int64_t days);

// Up to 200 products, largest rise first. Each row spans the lowest old cost
// to the highest new cost among the increases since the cut-off.
Result<std::vector<json::Value>> db_list_cost_increases(db::Database& db, std::int64_t days,
                                                        std::chrono::system_clock::time_point now);

}  // namespace pos::purchasing
