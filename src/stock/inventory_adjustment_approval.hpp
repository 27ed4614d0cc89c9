// The owner's approval a stock reduction may need. The shop's
// "stock_reduction" policy decides, for employees who hold both
// "remote_approvals.request" and "remote_approvals.stock_reductions";
// administrators never need one. The approval is requested beforehand with
// the reduction's payload text and matched on it here.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::stock {

struct StockReductionPolicy {
  bool enabled = false;
  std::int64_t min_quantity = 0;
  std::int64_t min_value_cents = 0;
};

// The stored policy; "Approval policy was not found" without its row.
Result<StockReductionPolicy> load_stock_reduction_policy(db::Database& db);

// Whether a reduction of `quantity` units worth `value_cents` reaches the
// policy: either minimum reached, or no minimum set at all. A disabled
// policy never applies.
bool stock_reduction_threshold_met(const StockReductionPolicy& policy, std::int64_t quantity,
                                   std::int64_t value_cents);

// What a reduction is worth and how its approval is matched.
struct StockReductionFigures {
  std::string barcode;
  std::int64_t quantity_before = 0;
  std::int64_t quantity_change = 0;
  std::int64_t quantity_after = 0;
  std::int64_t unit_cost_cents = 0;

  // max(unit cost, 0) times the units changed, saturating.
  std::int64_t value_cents() const;
  // "barcode:before:change:after:value".
  std::string payload() const;
};

// None when no approval is needed; otherwise the approved request of
// `requester_user_id` matching the figures, now marked 'executing'.
// `subject_to_policy` says whether the user is one the policy governs.
// "REMOTE_APPROVAL_REQUIRED" without an id (or a blank one),
// "REMOTE_APPROVAL_INVALID" for one that does not match or is not usable.
Result<std::optional<std::string>> claim_stock_reduction_approval(db::Database& db, std::int64_t requester_user_id,
                                                                  bool subject_to_policy,
                                                                  const std::optional<std::string>& approval_id,
                                                                  const StockReductionFigures& figures,
                                                                  std::chrono::system_clock::time_point now);

}  // namespace pos::stock
