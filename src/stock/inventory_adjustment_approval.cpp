#include "stock/inventory_adjustment_approval.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "db/statement.hpp"
#include "history/remote_approvals.hpp"

namespace pos::stock {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t saturating_abs(std::int64_t value) {
  if (value == std::numeric_limits<std::int64_t>::min()) return kMax;
  return value < 0 ? -value : value;
}

}  // namespace

Result<StockReductionPolicy> load_stock_reduction_policy(db::Database& db) {
  auto guard = TRY(db.conn());
  const auto policy = TRY(db::query_optional_row(
      *guard,
      "SELECT enabled, min_quantity, min_value_cents FROM remote_approval_policies WHERE action = 'stock_reduction'",
      {}, [](const db::Row& row) -> Result<StockReductionPolicy> {
        return StockReductionPolicy{TRY(row.get_bool(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
      }));
  if (!policy) return fail("Approval policy was not found");
  return *policy;
}

bool stock_reduction_threshold_met(const StockReductionPolicy& policy, std::int64_t quantity,
                                   std::int64_t value_cents) {
  if (!policy.enabled) return false;
  const bool by_quantity = policy.min_quantity > 0;
  const bool by_value = policy.min_value_cents > 0;
  if (!by_quantity && !by_value) return true;
  return (by_quantity && saturating_abs(quantity) >= policy.min_quantity) ||
         (by_value && saturating_abs(value_cents) >= policy.min_value_cents);
}

std::int64_t StockReductionFigures::value_cents() const {
  std::int64_t value = 0;
  if (__builtin_mul_overflow(std::max<std::int64_t>(unit_cost_cents, 0), saturating_abs(quantity_change), &value))
    return kMax;
  return value;
}

std::string StockReductionFigures::payload() const {
  return fmt::format("{}:{}:{}:{}:{}", barcode, quantity_before, quantity_change, quantity_after, value_cents());
}

Result<std::optional<std::string>> claim_stock_reduction_approval(db::Database& db, std::int64_t requester_user_id,
                                                                  bool subject_to_policy,
                                                                  const std::optional<std::string>& approval_id,
                                                                  const StockReductionFigures& figures,
                                                                  std::chrono::system_clock::time_point now) {
  const auto policy = TRY(load_stock_reduction_policy(db));
  const std::int64_t value = figures.value_cents();
  if (!subject_to_policy || !stock_reduction_threshold_met(policy, figures.quantity_change, value))
    return std::optional<std::string>();
  const history::ApprovalClaim claim{requester_user_id, "stock_reduction", std::max<std::int64_t>(value, 1), value,
                                     figures.payload()};
  TRY(history::find_usable_approval(db, approval_id, claim, now));
  TRY(history::mark_approval_executing(db, *approval_id, now));
  return approval_id;
}

}  // namespace pos::stock
