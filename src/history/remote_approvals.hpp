// One-time owner approvals as a checkout uses them: found by their payload,
// claimed ("approved" -> "executing"), then consumed or put back.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::history {

// Lower-case hex SHA-256 of type, amount, gross and context joined by "\n".
std::string approval_payload_hash(std::string_view request_type, std::int64_t amount_cents, std::int64_t gross_cents,
                                  std::string_view context);

struct BelowCostPolicy {
  bool enabled = false;
  std::int64_t min_amount_cents = 0;
  double min_percent = 0.0;
};
// The stored policy of the "below_cost" action (disabled when missing).
Result<BelowCostPolicy> load_below_cost_policy(db::Database& db);

// The payload an approval must have been granted for.
struct ApprovalClaim {
  std::int64_t requester_user_id = 0;
  std::string request_type;
  std::int64_t amount_cents = 0;
  std::int64_t gross_cents = 0;
  std::string context;
};

// "REMOTE_APPROVAL_REQUIRED" for an absent or blank id, "REMOTE_APPROVAL_INVALID"
// when no approved, unconsumed, unexpired row matches the whole payload.
Result<void> find_usable_approval(db::Database& db, const std::optional<std::string>& approval_id,
                                  const ApprovalClaim& claim, std::chrono::system_clock::time_point now);
// "approved" -> "executing"; "REMOTE_APPROVAL_INVALID" when no row moved.
Result<void> mark_approval_executing(db::Database& db, std::string_view approval_id,
                                     std::chrono::system_clock::time_point now);
// "executing" -> "approved"; best effort.
void reopen_approval_after_failure(db::Database& db, std::string_view approval_id,
                                   std::chrono::system_clock::time_point now);
// "executing" -> "cancelled", for an action whose approval serves one
// attempt only; best effort.
void cancel_executing_approval(db::Database& db, std::string_view approval_id,
                               std::chrono::system_clock::time_point now);
// "executing" -> "consumed" with its audit row, on the caller's open
// transaction; an approval already consumed is success without a second row.
Result<void> consume_remote_approval_on(db::Connection& connection, std::string_view approval_id,
                                        std::string_view actor, std::chrono::system_clock::time_point now);
// The same in a transaction of its own.
Result<void> consume_remote_approval(db::Database& db, std::string_view approval_id, std::string_view actor,
                                     std::chrono::system_clock::time_point now);

// Whether return `return_id` was recorded under a refund approval of
// `requester_user_id`: a consumed 'sale_refund' request of that user whose
// amount is the return's refund in cents, whose context is the return's
// "sale:barcode:quantity:reason" text, consumed within 30 seconds of the
// return's creation.
Result<bool> refund_has_consumed_approval(db::Database& db, std::int64_t requester_user_id, std::int64_t return_id);

}  // namespace pos::history
