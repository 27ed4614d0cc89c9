// Points granted by staff with a stated reason, once per idempotency key.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "customers/loyalty_ledger_store.hpp"
#include "customers/loyalty_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::customers {

// Inside the caller's transaction. Refusals: "CUSTOMER_AND_IDEMPOTENCY_KEY_REQUIRED",
// "LOYALTY_BONUS_POINTS_INVALID" (1..100,000,000), "LOYALTY_BONUS_REASON_INVALID"
// (3..500 characters), the idempotency codes, "CUSTOMER_NOT_FOUND",
// "CUSTOMER_ID_NOT_UNIQUE", "LOYALTY_BALANCE_OVERFLOW", "CUSTOMER_LOYALTY_CONFLICT".
Result<LoyaltyTransactionRecord> adjust_loyalty_points(db::Connection& connection, std::string_view customer_id,
                                                       std::int64_t points, std::string_view reference,
                                                       std::string_view idempotency_key, const LoyaltyActor& actor,
                                                       std::chrono::system_clock::time_point now);

Result<LoyaltyTransactionRecord> db_loyalty_add_bonus(db::Database& db, std::string_view customer_id,
                                                      std::int64_t points, std::string_view reference,
                                                      std::string_view idempotency_key, const LoyaltyActor& actor,
                                                      std::chrono::system_clock::time_point now);

}  // namespace pos::customers
