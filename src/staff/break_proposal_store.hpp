// The review queue of break changes that could not be checked (table
// `pending_break_proposals`). A proposal is decided once: "pending" becomes
// "approved" or "rejected" and never changes again.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

inline constexpr std::string_view kProposalNotPending = "proposal_not_found_or_already_resolved";

// Answers the new proposal's id; its status is "pending".
Result<std::int64_t> create_break_proposal(db::Database& db, std::int64_t shift_id, std::int64_t owner_id,
                                           std::string_view breaks_json, std::string_view proposer,
                                           std::string_view reason);

// Newest first (`proposed_at`, then id); only pending ones unless
// `include_resolved`; one user's when `user_id` is given.
Result<json::Value> db_list_pending_break_proposals(db::Database& db, std::optional<std::int64_t> user_id,
                                                    bool include_resolved);

// Approval, in one immediate transaction: the still-pending proposal's breaks
// are written into its shift as proposed (without the break rules) and the
// proposal is marked "approved". Answers the shift id.
// "proposal_not_found_or_already_resolved" when no pending proposal has that
// id; "shift_not_found" when its shift is gone; either way nothing changes.
Result<std::int64_t> approve_break_proposal(db::Database& db, std::int64_t proposal_id, std::string_view resolver,
                                            Instant now);

// Marks a pending proposal with `status`; answers the rows changed (0 or 1).
Result<std::int64_t> resolve_break_proposal(db::Database& db, std::int64_t proposal_id, std::string_view status,
                                            std::string_view resolver, Instant now);

}  // namespace pos::staff
