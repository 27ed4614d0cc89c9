#include "staff/employee_notification_store.hpp"

#include <algorithm>

#include "db/statement.hpp"

namespace pos::staff {
namespace {

Result<json::Value> read_employee_notification_row(const db::Row& row) {
  auto optional_text = [](std::optional<std::string> text) {
    return text ? json::Value(std::move(*text)) : json::Value();
  };
  json::Object object;
  object.set("id", json::Value(TRY(row.get_int64(0))));
  object.set("user_id", json::Value(TRY(row.get_int64(1))));
  object.set("kind", json::Value(TRY(row.get_text(2))));
  object.set("severity", json::Value(TRY(row.get_text(3))));
  object.set("title", json::Value(TRY(row.get_text(4))));
  object.set("body", json::Value(TRY(row.get_text(5))));
  object.set("signal_type", optional_text(TRY(row.get_optional_text(6))));
  const auto exception_id = TRY(row.get_optional_int64(7));
  object.set("exception_id", exception_id ? json::Value(*exception_id) : json::Value());
  object.set("action_link", optional_text(TRY(row.get_optional_text(8))));
  object.set("details_json", json::Value(TRY(row.get_text(9))));
  object.set("created_at", json::Value(TRY(row.get_text(10))));
  object.set("read_at", optional_text(TRY(row.get_optional_text(11))));
  object.set("dismissed_at", optional_text(TRY(row.get_optional_text(12))));
  return json::Value(std::move(object));
}

}  // namespace

Result<std::optional<std::int64_t>> insert_employee_notification(db::Database& db, const NewEmployeeNotification& n) {
  auto guard = TRY(db.conn());
  auto inserted = db::conn_execute(
      *guard,
      "INSERT INTO employee_notifications (user_id, kind, severity, title, body, signal_type, exception_id, "
      "action_link, details_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      {n.user_id, n.kind, n.severity, n.title, n.body, n.signal_type, n.exception_id, n.action_link, n.details_json});
  if (!inserted) {
    if (db::is_constraint_violation(inserted.error())) return std::optional<std::int64_t>{};
    return std::unexpected(inserted.error());
  }
  return std::optional<std::int64_t>(db::last_insert_rowid(*guard));
}

Result<std::vector<json::Value>> db_list_my_notifications(db::Database& db, std::int64_t user_id, bool unread_only,
                                                          std::int64_t limit) {
  constexpr std::string_view kAll =
      "SELECT id, user_id, kind, severity, title, body, signal_type, exception_id, action_link, details_json, "
      "created_at, read_at, dismissed_at FROM employee_notifications WHERE user_id = ?1"
      " ORDER BY created_at DESC, id DESC LIMIT ?2";
  constexpr std::string_view kUnread =
      "SELECT id, user_id, kind, severity, title, body, signal_type, exception_id, action_link, details_json, "
      "created_at, read_at, dismissed_at FROM employee_notifications WHERE user_id = ?1"
      " AND read_at IS NULL AND dismissed_at IS NULL ORDER BY created_at DESC, id DESC LIMIT ?2";
  const std::int64_t bounded = std::clamp<std::int64_t>(limit, 1, 100);
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, unread_only ? kUnread : kAll, {user_id, bounded}, read_employee_notification_row);
}

Result<std::int64_t> db_count_my_unread_notifications(db::Database& db, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard,
                       "SELECT COUNT(*) FROM employee_notifications WHERE user_id = ?1 AND read_at IS NULL AND "
                       "dismissed_at IS NULL",
                       {user_id}, db::read_int64);
}

Result<std::int64_t> db_mark_my_notification_read(db::Database& db, std::int64_t notification_id,
                                                  std::int64_t user_id) {
  auto guard = TRY(db.conn());
  return db::conn_execute(*guard,
                          "UPDATE employee_notifications SET read_at = CURRENT_TIMESTAMP WHERE id = ?1 AND user_id = "
                          "?2 AND read_at IS NULL",
                          {notification_id, user_id});
}

Result<std::int64_t> db_dismiss_my_notification(db::Database& db, std::int64_t notification_id, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  return db::conn_execute(
      *guard,
      "UPDATE employee_notifications SET dismissed_at = CURRENT_TIMESTAMP, read_at = "
      "COALESCE(read_at, CURRENT_TIMESTAMP) WHERE id = ?1 AND user_id = ?2 AND dismissed_at IS NULL",
      {notification_id, user_id});
}

Result<bool> db_is_my_notification(db::Database& db, std::int64_t notification_id, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  return TRY(db::query_row(*guard, "SELECT COUNT(*) FROM employee_notifications WHERE id = ?1 AND user_id = ?2",
                           {notification_id, user_id}, db::read_int64)) > 0;
}

}  // namespace pos::staff
