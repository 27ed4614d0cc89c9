// Amounts of stock kept as whole counts: a fractional need is rounded up so
// that the stock never shows more than is really left.
#pragma once

#include <cstdint>

namespace pos::restaurant {

// `amount` rounded up to a whole number of stock units, at most 2^31 - 1.
// Nothing (0) for an amount that is not a finite number above zero.
std::int32_t whole_units_up(double amount);

}  // namespace pos::restaurant
