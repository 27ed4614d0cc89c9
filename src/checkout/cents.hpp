// Small cent sums shared by the money steps of a sale.
#pragma once

#include <cstdint>
#include <optional>

#include "base/saturating.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {

using pos::saturating_add;

// An optional amount in units as cents; absent counts 0.
inline std::int64_t cents_or_zero(const std::optional<double>& amount) {
  return amount ? db::amount_to_cents(*amount) : 0;
}

}  // namespace pos::checkout
