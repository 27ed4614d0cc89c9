// How a donor's cost travels into the parts taken from it. Plain rules, kept
// apart from the SQL so they can be checked on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/result.hpp"
#include "phone/teardown_records.hpp"

namespace pos::phone {

// A line's share of the donor's cost; a negative allocation carries nothing.
inline std::int64_t counted_allocation(std::int64_t allocated_cost_cents) {
  return allocated_cost_cents < 0 ? 0 : allocated_cost_cents;
}

// A line always stands for at least one part.
inline std::int64_t counted_qty(std::int32_t qty) { return qty < 1 ? 1 : qty; }

// The cost of one part of a line, truncated to whole cents.
inline std::int64_t part_unit_cost(std::int64_t allocated_cost_cents, std::int64_t qty) {
  return counted_allocation(allocated_cost_cents) / (qty < 1 ? 1 : qty);
}

// The sum of the lines' counted allocations. A sum beyond the 64-bit range
// cannot be stored and is refused rather than wrapped.
Result<std::int64_t> allocation_total(std::span<const PhoneTeardownLineInput> lines);

// The amount the lines must account for: donor cost less scrap value.
Result<std::int64_t> amount_to_allocate(std::int64_t donor_cost_cents, std::int64_t scrap_value_cents);

// The product's cost once `qty` parts at `unit_cost` join `stock` parts at
// `old_cost`: the average rounded half up, (2T + n) div 2n. With nothing on
// hand, or no cost known yet, the parts' own unit cost.
std::int64_t blended_part_cost(std::optional<std::int64_t> old_cost, std::int64_t stock, std::int64_t unit_cost,
                               std::int64_t qty);

}  // namespace pos::phone
