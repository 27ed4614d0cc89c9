#include "staff/alert_delivery.hpp"
#include "staff/delivery_preference_store.hpp"

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "accounts/users_store.hpp"
#include "base/log.hpp"
#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::staff {
namespace {

auto logger() { return log::target("app_lib::employees::alerts_delivery"); }

struct DueAlert {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  std::string signal_type;
  std::string details_json;
  std::int64_t delivery_attempts = 0;
};

// Due: high, not dismissed, not yet delivered, below the cap, and either never
// tried or past the pause after its last attempt (5, 10, 20 s; 40 beyond).
// The age is rounded to milliseconds: truncating julianday's floating
// difference would read an age of exactly 5 s as 4.
constexpr std::string_view kDueSql =
    "SELECT a.id, a.user_id, a.signal_type, a.severity, a.deep_link_section, a.details_json, a.created_at, "
    "a.delivery_attempts FROM owner_alerts a LEFT JOIN owner_alert_deliveries d ON d.alert_id = a.id "
    "WHERE a.severity = 'high' AND a.dismissed_at IS NULL AND a.delivery_attempts < ?1 "
    "AND d.delivered_at IS NULL AND (a.delivery_attempts = 0 OR d.last_attempt_at IS NULL "
    "OR CAST(ROUND((julianday(?2) - julianday(d.last_attempt_at)) * 86400000.0) AS INTEGER) >= "
    "1000 * (CASE a.delivery_attempts WHEN 1 THEN 5 WHEN 2 THEN 10 WHEN 3 THEN 20 ELSE 40 END)) "
    "ORDER BY a.created_at ASC, a.id ASC LIMIT 25";

// The signal type's mobile switch; a type without a row has it off.
Result<bool> mobile_delivery_on(db::Database& db, std::string_view signal_type) {
  return TRY(db_get_signal_delivery_pref(db, signal_type)).mobile;
}

std::string user_label(db::Database& db, std::int64_t user_id) {
  const auto user = accounts::load_user(db, user_id);
  if (user && *user && !(*user)->name.empty()) return (*user)->name;
  return fmt::format("user #{}", user_id);
}

Result<void> record_attempt(db::Database& db, std::int64_t alert_id, std::int64_t attempts, bool accepted,
                            const std::string& now_text) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard,
                       "UPDATE owner_alerts SET delivery_attempts = ?1, "
                       "delivery_failed = CASE WHEN ?2 = 1 THEN 1 ELSE delivery_failed END WHERE id = ?3",
                       {attempts, (!accepted && attempts >= kAlertDeliveryCap) ? 1 : 0, alert_id}));
  TRY(db::conn_execute(*guard,
                       "INSERT INTO owner_alert_deliveries (alert_id, last_attempt_at, delivered_at) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(alert_id) DO UPDATE SET last_attempt_at = excluded.last_attempt_at, "
                       "delivered_at = COALESCE(owner_alert_deliveries.delivered_at, excluded.delivered_at)",
                       {alert_id, now_text, accepted ? db::Param(now_text) : db::Param(nullptr)}));
  return tx.commit();
}

}  // namespace

Result<void> ensure_owner_alert_deliveries_table(db::Connection& connection) {
  return db::conn_execute_batch(connection,
                                "CREATE TABLE IF NOT EXISTS owner_alert_deliveries ("
                                "alert_id INTEGER PRIMARY KEY REFERENCES owner_alerts(id) ON DELETE CASCADE, "
                                "last_attempt_at TEXT, delivered_at TEXT)");
}

std::string alert_notification_title(std::string_view signal_type, std::string_view label) {
  return fmt::format("⚠️ {} — {}", signal_type, label);
}

std::string alert_notification_body(std::string_view signal_type, std::string_view details_json) {
  std::string weight_part;
  if (const auto details = json::parse_json_value_text(details_json); details && details->is_object()) {
    const json::Value* weight = details->get("weight");
    if (weight && weight->is_integer()) {
      if (const auto w = weight->get_i64()) weight_part = fmt::format(" (weight {})", *w);
    }
  }
  return fmt::format("Signal {}{}\nOpen the app for full details.", signal_type, weight_part);
}

Result<std::int64_t> deliver_pending_owner_alerts(db::Database& db, const NotificationHandOver& hand_over,
                                                  std::chrono::system_clock::time_point now) {
  std::vector<DueAlert> due;
  {
    auto guard = db.conn();
    if (!guard) return fail("Failed to acquire db conn: " + guard.error().message);
    auto statement = db::conn_prepare(**guard, kDueSql);
    if (!statement) return fail("Failed to prepare delivery query: " + statement.error().message);
    if (auto bound = statement->bind({kAlertDeliveryCap, rfc3339_utc(now)}); !bound)
      return fail("Failed to enumerate alerts: " + bound.error().message);
    for (;;) {
      auto row = statement->step();
      if (!row) return fail("Failed to enumerate alerts: " + row.error().message);
      if (!*row) break;
      auto read = [&]() -> Result<DueAlert> {
        return DueAlert{TRY((*row)->get_int64(0)), TRY((*row)->get_int64(1)), TRY((*row)->get_text(2)),
                        TRY((*row)->get_text(5)), TRY((*row)->get_int64(7))};
      }();
      if (!read) return fail("Failed to materialize alert rows: " + read.error().message);
      due.push_back(std::move(*read));
    }
  }

  const std::string now_text = rfc3339_utc(now);
  std::int64_t handled = 0;
  for (const DueAlert& alert : due) {
    const auto mobile = mobile_delivery_on(db, alert.signal_type);
    if (!mobile || !*mobile) continue;
    const json::Value event = custom_notification(alert_notification_title(alert.signal_type, user_label(db, alert.user_id)),
                                                  alert_notification_body(alert.signal_type, alert.details_json));
    const auto handed = hand_over("custom", event);
    const std::int64_t attempts = alert.delivery_attempts + 1;
    if (auto recorded = record_attempt(db, alert.id, attempts, handed.has_value(), now_text); !recorded) {
      logger()->warn("alerts_delivery: failed to update alert {}: {}", alert.id, recorded.error().message);
      continue;
    }
    ++handled;
    if (handed || attempts < kAlertDeliveryCap) continue;
    const std::string id_text = std::to_string(alert.id);
    const auto audited = accounts::db_add_audit_entry(
        db, accounts::audit_entry_id("audit-alertdeliv-", now, accounts::RandomPart::Decimal),
        accounts::AuditRow{.action = "alert.delivery_failed",
                           .user = "system",
                           .details = fmt::format("Mobile delivery exhausted retries for alert {} ({})", alert.id,
                                                  alert.signal_type),
                           .entity_type = "owner_alert",
                           .entity_id = id_text,
                           .severity = "medium"},
        now);
    if (!audited) logger()->warn("alerts_delivery: audit of alert {} failed: {}", alert.id, audited.error().message);
  }
  return handled;
}

}  // namespace pos::staff
