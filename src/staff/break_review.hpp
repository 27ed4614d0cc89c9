// A change of a shift's breaks once the caller may make it: checked against
// the shift's window and stored, refused with an audit row, or — when the
// shift's own times cannot be read — held for a manager's review.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/break_rules.hpp"
#include "staff/rfc3339.hpp"
#include "staff/time_shift_store.hpp"

namespace pos::staff {

inline constexpr std::string_view kInvalidBreak = "invalid_break";
inline constexpr std::string_view kValidatorUnavailable = "validator_unavailable";

// Whether the change was stored or held; both answer the caller null.
enum class BreakChangeOutcome { Applied, HeldForReview };

// Steps after the guards: parses the shift's clock-in and end (now for an
// active shift or one without a clock-out), checks the breaks with the
// installed rules, and stores the submitted text unchanged. A broken rule
// writes the "time_clock.break_rejected" audit row and fails "invalid_break";
// unparsable shift times hold the change for review.
Result<BreakChangeOutcome> apply_break_change(db::Database& db, std::int64_t shift_id, const ShiftTimes& times,
                                              std::string_view breaks_json, std::string_view actor, Instant now);

// The "time_clock.break_rejected" audit row (a failure to write it is logged).
void audit_break_rejection(db::Database& db, std::int64_t shift_id, std::string_view actor,
                           std::string_view message, std::string_view breaks_json, Instant now);

// Holds the change as a pending proposal of the shift's owner (0 when none is
// found) and writes the "time_clock.break_queued_for_review" audit row; fails
// "validator_unavailable" when the proposal cannot be stored.
Result<void> queue_break_change_for_review(db::Database& db, std::int64_t shift_id, std::string_view breaks_json,
                                           std::string_view proposer, std::string_view reason, Instant now);

}  // namespace pos::staff
