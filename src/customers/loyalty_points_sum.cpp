#include "customers/loyalty_points_sum.hpp"

namespace pos::customers {

Result<std::int64_t> sum_points_before_cutoff(std::span<const LoyaltyPointsEntry> entries, std::string_view cutoff,
                                              std::int64_t start) {
  std::int64_t sum = start;
  for (const auto& entry : entries) {
    if (!(std::string_view(entry.created_at) < cutoff)) continue;
    if (__builtin_add_overflow(sum, entry.points, &sum)) return fail("LOYALTY_BALANCE_OVERFLOW", ErrorKind::Conflict);
  }
  return sum;
}

}  // namespace pos::customers
