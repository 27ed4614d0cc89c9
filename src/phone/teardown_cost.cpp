#include "phone/teardown_cost.hpp"

#include "db/db_error.hpp"

namespace pos::phone {

namespace {
__extension__ using Wide = __int128;
constexpr std::string_view kAmountsOutOfRange = "Teardown amounts are too large to be recorded";
}

Result<std::int64_t> allocation_total(std::span<const PhoneTeardownLineInput> lines) {
  std::int64_t total = 0;
  for (const auto& line : lines) {
    if (__builtin_add_overflow(total, counted_allocation(line.allocated_cost_cents), &total))
      return db::sql_invalid_input_error(kAmountsOutOfRange);
  }
  return total;
}

Result<std::int64_t> amount_to_allocate(std::int64_t donor_cost_cents, std::int64_t scrap_value_cents) {
  std::int64_t amount = 0;
  if (__builtin_sub_overflow(donor_cost_cents, scrap_value_cents, &amount))
    return db::sql_invalid_input_error(kAmountsOutOfRange);
  return amount;
}

std::int64_t blended_part_cost(std::optional<std::int64_t> old_cost, std::int64_t stock, std::int64_t unit_cost,
                               std::int64_t qty) {
  if (stock <= 0 || !old_cost) return unit_cost;
  // Wide arithmetic: cost times stock may leave the 64-bit range even though
  // the average, which lies between the two costs, never does.
  const Wide old_each = *old_cost < 0 ? 0 : *old_cost;
  const Wide total = old_each * stock + static_cast<Wide>(unit_cost) * qty;
  const Wide count = static_cast<Wide>(stock) + qty;
  return static_cast<std::int64_t>((2 * total + count) / (2 * count));
}

}  // namespace pos::phone
