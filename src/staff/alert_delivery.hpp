// Pushing high-severity owner alerts to the owner's phone channels. A pass
// picks the due alerts, hands each one whose signal type has mobile delivery
// switched on to the notification service, and records the attempt in the
// alert row and in `owner_alert_deliveries` (one row per alert: the last
// attempt and, once a hand-over was accepted, the delivery time). An accepted
// alert is never pushed again; a refused one is retried 5, 10 and 20 seconds
// after its last attempt, and the fourth refusal gives it up.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "staff/alert_handover.hpp"

namespace pos::staff {

inline constexpr std::int64_t kAlertDeliveryCap = 4;
inline constexpr std::int64_t kAlertDeliveryBatch = 25;

// Creates `owner_alert_deliveries` when it is missing.
Result<void> ensure_owner_alert_deliveries_table(db::Connection& connection);

// "⚠️ {type} — {user label}" and "Signal {type}[ (weight N)]\nOpen the app for full details.".
std::string alert_notification_title(std::string_view signal_type, std::string_view user_label);
std::string alert_notification_body(std::string_view signal_type, std::string_view details_json);

// One pass at `now`; answers the number of alerts handed over (accepted or
// refused), or the failure that stopped the pass before any hand-over.
Result<std::int64_t> deliver_pending_owner_alerts(db::Database& db, const NotificationHandOver& hand_over,
                                                  std::chrono::system_clock::time_point now);

}  // namespace pos::staff
