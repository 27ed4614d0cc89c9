// Waste set against the shop's figures: totals over a window of days, the
// window before it, the cost of goods sold, and the breakdowns by reason,
// category, day, product, storage zone, employee and supplier. Read-only.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::stock {

// `window_days` is held to 1..3650 and `horizon_days` to 1..365; both are
// answered as used. Windows count back from `now` (UTC). The cost of goods
// sold and the count of unplaced products fall back to 0 when they cannot be
// taken; any other failure fails the whole report.
Result<json::Value> db_get_waste_intelligence(db::Database& db, std::int64_t window_days, std::int64_t horizon_days,
                                              std::chrono::system_clock::time_point now);

}  // namespace pos::stock
