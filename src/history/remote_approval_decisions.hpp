// A remote approval request as the bot reads it, and the decision that a
// paired chat records on it. A decision changes only a request that is still
// pending and not yet expired; every other press learns the current status.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::history {

struct RemoteApprovalRequest {
  std::string id;
  std::string request_type;
  std::int64_t requester_user_id = 0;
  std::string requester_name;
  std::int64_t amount_cents = 0;
  std::string summary;
  // A pending request whose expiry lies at or before the reading time reads
  // "expired".
  std::string status;
  std::string created_at;
  std::string expires_at;
  std::optional<std::string> decided_at;
  std::optional<std::int64_t> decided_by_channel_id;
};

// The request with that id, or none.
Result<std::optional<RemoteApprovalRequest>> get_remote_approval(db::Database& db, std::string_view request_id,
                                                                 std::chrono::system_clock::time_point now);

struct ApprovalDecision {
  // "approved" or "rejected" when this call decided; otherwise the current
  // status as get_remote_approval reads it, or "missing" without a request.
  std::string status;
  // Whether this call changed the request; a press that only reports an
  // earlier decision leaves it false.
  bool changed = false;
};

// Records the decision of channel `channel_id` (0 for a chat without a
// channel record) in one statement, under the one connection lock.
Result<ApprovalDecision> decide_remote_approval(db::Database& db, std::string_view request_id, bool approve,
                                                std::int64_t channel_id, std::chrono::system_clock::time_point now);

}  // namespace pos::history
