// The expiry of loyalty points, run on request: points received before the
// cutoff (now minus the configured days) and not yet spent expire, first in,
// first out, with one "expire" ledger row per customer who loses points.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "customers/loyalty_ledger_store.hpp"
#include "customers/loyalty_points_sum.hpp"
#include "customers/loyalty_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::customers {

// One ledger row as the replay reads it, in ledger order (time, then id).
struct LedgerMovement {
  std::string id;
  std::int64_t points = 0;
  std::string created_at;
};

// The points still unspent after the replay, oldest first: each positive row
// opens a lot, each other row takes its points from the oldest lots.
std::deque<LoyaltyPointsEntry> unspent_loyalty_lots(std::span<const LedgerMovement> movements);

// Inside the caller's transaction; answers the "expire" rows written, by
// ascending customer id. Idempotent under the key for the same expiry days
// and UTC cutoff date.
Result<std::vector<LoyaltyTransactionRecord>> run_loyalty_expiry(db::Connection& connection,
                                                                 std::string_view idempotency_key,
                                                                 const LoyaltyActor& actor,
                                                                 std::chrono::system_clock::time_point now);

Result<std::vector<LoyaltyTransactionRecord>> db_loyalty_expire_points(db::Database& db,
                                                                       std::string_view idempotency_key,
                                                                       const LoyaltyActor& actor,
                                                                       std::chrono::system_clock::time_point now);

}  // namespace pos::customers
