#include "staff/owner_alert_store.hpp"

#include "accounts/audit_log_store.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::staff {

std::string_view severity_for_weight(std::int64_t weight) {
  if (weight > 2) return "high";
  if (weight == 2) return "medium";
  return "low";
}

Result<std::int64_t> insert_owner_alert(db::Database& db, std::int64_t user_id, std::string_view signal_type,
                                        std::string_view severity, std::string_view deep_link_section,
                                        std::string_view details_json) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO owner_alerts (user_id, signal_type, severity, deep_link_section, details_json) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)",
                       {user_id, signal_type, severity, deep_link_section, details_json}));
  return db::last_insert_rowid(*guard);
}

Result<std::vector<json::Value>> db_list_owner_alerts(db::Database& db, bool unread_only,
                                                      const std::optional<std::string>& since, std::int64_t limit) {
  std::string sql =
      "SELECT id, user_id, signal_type, severity, deep_link_section, details_json, created_at, read_at, "
      "dismissed_at, delivery_attempts, delivery_failed FROM owner_alerts WHERE 1=1";
  std::vector<db::Param> params;
  if (unread_only) sql += " AND read_at IS NULL AND dismissed_at IS NULL";
  if (since) {
    sql += " AND created_at >= ?";
    params.emplace_back(std::string_view(*since));
  }
  sql += " ORDER BY created_at DESC, id DESC LIMIT ?";
  params.emplace_back(limit);
  auto guard = TRY(db.conn());
  std::vector<json::Value> alerts;
  using db::ColumnKind;
  TRY(db::for_each_row(*guard, sql, params, [&](const db::Row& row) -> Result<void> {
    alerts.push_back(TRY(db::read_json_row(row, {{"id", 0, ColumnKind::Int64},
                                                 {"user_id", 1, ColumnKind::Int64},
                                                 {"signal_type", 2, ColumnKind::Text},
                                                 {"severity", 3, ColumnKind::Text},
                                                 {"deep_link_section", 4, ColumnKind::Text},
                                                 {"details_json", 5, ColumnKind::Text},
                                                 {"created_at", 6, ColumnKind::Text},
                                                 {"read_at", 7, ColumnKind::OptionalText},
                                                 {"dismissed_at", 8, ColumnKind::OptionalText},
                                                 {"delivery_attempts", 9, ColumnKind::Int64},
                                                 {"delivery_failed", 10, ColumnKind::Flag}})));
    return {};
  }));
  return alerts;
}

Result<std::int64_t> db_count_unread_owner_alerts(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, "SELECT COUNT(*) FROM owner_alerts WHERE read_at IS NULL AND dismissed_at IS NULL",
                       {}, db::read_int64);
}

namespace {

// A repeat changes nothing and is no error; an id with no row is refused.
Result<void> require_alert(db::Connection& connection, std::int64_t alert_id) {
  const auto found =
      TRY(db::query_optional_row(connection, "SELECT id FROM owner_alerts WHERE id = ?1", {alert_id}, db::read_int64));
  if (!found) return fail("Alert not found", ErrorKind::NotFound);
  return {};
}

}  // namespace

Result<std::int64_t> db_mark_alert_read(db::Database& db, std::int64_t alert_id) {
  auto guard = TRY(db.conn());
  const std::int64_t changed = TRY(db::conn_execute(
      *guard, "UPDATE owner_alerts SET read_at = CURRENT_TIMESTAMP WHERE id = ?1 AND read_at IS NULL", {alert_id}));
  if (changed == 0) TRY(require_alert(*guard, alert_id));
  return changed;
}

Result<std::int64_t> db_dismiss_alert(db::Database& db, std::int64_t alert_id, std::string_view actor,
                                      std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const std::int64_t changed = TRY(db::conn_execute(
      *guard,
      "UPDATE owner_alerts SET dismissed_at = CURRENT_TIMESTAMP, read_at = COALESCE(read_at, CURRENT_TIMESTAMP) "
      "WHERE id = ?1 AND dismissed_at IS NULL",
      {alert_id}));
  if (changed == 0) TRY(require_alert(*guard, alert_id));
  if (changed == 1) {
    const std::string id_text = std::to_string(alert_id);
    TRY(accounts::insert_audit_log_entry(*guard,
                                         accounts::AuditRow{.action = "alert.dismissed",
                                                            .user = std::string(actor),
                                                            .details = "Dismissed alert " + id_text,
                                                            .entity_type = "owner_alert",
                                                            .entity_id = id_text,
                                                            .severity = "low"},
                                         now));
  }
  TRY(tx.commit());
  return changed;
}

}  // namespace pos::staff
