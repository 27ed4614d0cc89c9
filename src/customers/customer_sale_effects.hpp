// What a sale does to its customer, once per sale: the customer's totals
// grow, the customer earns loyalty points by the configured rate and the tier
// reached before the sale, and one `customer_sale_effects` row records it.
// Applying again for the same customer answers the points first awarded and
// writes nothing; a sale whose effects belong to one customer never passes to
// another.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::customers {

// floor(total ÷ 100 × rate × multiplier) in double precision, clamped to
// 0..2^63−1; negative totals count as 0.
std::int64_t loyalty_points_for_sale(std::int64_t total_cents, double rate, double multiplier);

// For every operation that sets a sale's customer: once the sale's effects
// were applied for one customer id (trimmed, compared exactly), any other id
// is refused with "SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER". A sale
// without effects passes.
Result<void> check_sale_effects_customer(db::Connection& connection, std::int64_t sale_id,
                                         std::string_view customer_id);

// Inside the sale's transaction; answers the points awarded. Writes no audit
// entry and no event. Refusals: "CUSTOMER_ID_REQUIRED", "CUSTOMER_NOT_FOUND",
// "CUSTOMER_ID_NOT_UNIQUE", "SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER",
// "CUSTOMER_SALE_UPDATE_CONFLICT", "LOYALTY_BALANCE_OVERFLOW".
Result<std::int64_t> apply_customer_sale_effects(
    db::Connection& connection, std::int64_t sale_id, std::string_view customer_id, std::int64_t total_cents,
    std::optional<std::int64_t> actor_user_id, std::string_view actor_name,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Gives an existing sale its customer (when it has none) and applies the
// effects, inside the caller's transaction; records the attachment in the
// event history and, on the first application, in the audit log.
// Refusals besides those above: "SALE_AND_CUSTOMER_REQUIRED", "SALE_NOT_FOUND".
Result<std::int64_t> attach_customer_to_sale(db::Connection& connection, std::int64_t sale_id,
                                             std::string_view customer_id, std::int64_t actor_user_id,
                                             std::string_view actor_name, std::chrono::system_clock::time_point now);

// The same in its own immediate transaction.
Result<std::int64_t> db_attach_customer_effects_to_sale(db::Database& db, std::int64_t sale_id,
                                                        std::string_view customer_id, std::int64_t actor_user_id,
                                                        std::string_view actor_name,
                                                        std::chrono::system_clock::time_point now);

}  // namespace pos::customers
