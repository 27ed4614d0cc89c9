// Small cent sums shared by the money steps of a sale.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "db/value_helpers.hpp"

namespace pos::checkout {

// a + b, held at the signed 64-bit limits instead of wrapping.
inline std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// An optional amount in units as cents; absent counts 0.
inline std::int64_t cents_or_zero(const std::optional<double>& amount) {
  return amount ? db::amount_to_cents(*amount) : 0;
}

}  // namespace pos::checkout
