// The loyalty points a customer booked before a cutoff: what the expiry of
// loyalty points may take back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::customers {

// One booking of `loyalty_transactions` as the sum reads it.
struct LoyaltyPointsEntry {
  std::int64_t points = 0;
  std::string created_at;
};

// `start` plus the points of the entries whose `created_at` is before
// `cutoff` (texts compared bytewise; an equal text is not before). A sum that
// leaves 64 bits fails with "LOYALTY_BALANCE_OVERFLOW".
Result<std::int64_t> sum_points_before_cutoff(std::span<const LoyaltyPointsEntry> entries, std::string_view cutoff,
                                              std::int64_t start);

}  // namespace pos::customers
