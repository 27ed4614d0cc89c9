// Pushing queued mobile summaries: a "telegram" row becomes a short text
// handed to the notification service; "email" and unknown channels fail; a
// refused hand-over fails like them. The fourth failure gives a row up with
// a "mobile_summary.delivery_failed" audit entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/alert_handover.hpp"
#include "staff/mobile_outbox_store.hpp"

namespace pos::staff {

inline constexpr std::int64_t kMobileDeliveryCap = 4;
inline constexpr std::int64_t kMobileOutboxKeepHours = 24;

// The push text of a stored summary: the key figures line, up to five
// exception lines, then "(payload {id})".
std::string mobile_summary_message(std::string_view payload_json, std::string_view payload_id);

// One pass at `now`: the number of rows handled (pushed, or failed and
// recorded), or "get_due_mobile_payloads: " + the database error.
Result<std::int64_t> run_mobile_delivery_pass(db::Database& db, const NotificationHandOver& hand_over, TimePoint now);

}  // namespace pos::staff
