// The points that the expiry may take: bookings strictly before the cutoff,
// and a sum that would leave 64 bits refused.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "customers/loyalty_points_sum.hpp"

namespace pos::customers {
namespace {

TEST(LoyaltyPointsBeforeCutoff, CountsOnlyEarlierBookingsAndRefusesOverflow) {
  std::vector<LoyaltyPointsEntry> entries{{10, "2026-01-01 09:59:59"}, {20, "2026-01-01 10:00:00"},
                                          {40, "2026-01-01 10:00:01"}, {5, "2026-01-01"}};
  // The equal text is left out; a shorter prefix text counts as earlier.
  EXPECT_EQ(sum_points_before_cutoff(entries, "2026-01-01 10:00:00", 0), 15);
  EXPECT_EQ(sum_points_before_cutoff({}, "2026-01-01", 7), 7);

  std::vector<LoyaltyPointsEntry> huge{{std::numeric_limits<std::int64_t>::max(), "a"}, {1, "b"}};
  auto overflow = sum_points_before_cutoff(huge, "z", 0);
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().message, "LOYALTY_BALANCE_OVERFLOW");
  // The same bookings with the second one after the cutoff fit.
  EXPECT_EQ(sum_points_before_cutoff(huge, "b", 0), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace pos::customers
