// The expiry risk board: every dated stock item (a batch in stock with an
// expiry date, or a dated product in stock without such a batch) that
// expires within a horizon, soonest first and a page at a time, with a
// summary of the same items in six expiry buckets.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::stock {

struct ExpiryBoardQuery {
  std::int64_t horizon_days = 30;
  std::optional<std::string> zone_id = std::nullopt;
  std::optional<std::string> search = std::nullopt;
  std::optional<std::string> bucket = std::nullopt;
  std::int64_t limit = 60;
  std::int64_t offset = 0;
};

// {"horizon_days", "items", "matching", "summary"}. "Today" is the UTC day
// of `now`, the program's clock.
Result<json::Value> db_get_expiry_risk_board(db::Database& db, const ExpiryBoardQuery& query,
                                             std::chrono::system_clock::time_point now);

}  // namespace pos::stock
