#include "restaurant/whole_units.hpp"

#include <cmath>
#include <limits>

namespace pos::restaurant {

std::int32_t whole_units_up(double amount) {
  if (!std::isfinite(amount) || amount <= 0.0) return 0;
  const double up = std::ceil(amount);
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  if (up >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(up);
}

}  // namespace pos::restaurant
