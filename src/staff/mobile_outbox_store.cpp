#include "staff/mobile_outbox_store.hpp"

#include <algorithm>

#include "base/time_text.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::staff {

Result<std::int64_t> enqueue_mobile_summary(db::Database& db, std::string_view payload_id,
                                            std::string_view payload_json, std::string_view channel) {
  auto guard = TRY(db.conn());
  const auto existing =
      TRY(db::query_optional_row(*guard, "SELECT id FROM mobile_outbox WHERE payload_id = ?1", {payload_id}, db::read_int64));
  if (existing) return *existing;
  TRY(db::conn_execute(*guard,
                       "INSERT INTO mobile_outbox (payload_id, payload_json, channel, status) VALUES (?1, ?2, ?3, 'pending')",
                       {payload_id, payload_json, channel}));
  return db::last_insert_rowid(*guard);
}

Result<std::vector<DueMobilePayload>> get_due_mobile_payloads(db::Database& db, std::int64_t cap, TimePoint now) {
  const std::string now_text = rfc3339_utc(now);
  auto guard = TRY(db.conn());
  return db::query_rows(
      *guard,
      "SELECT id, payload_id, payload_json, channel, delivery_attempts, last_attempt_at FROM mobile_outbox "
      "WHERE status = 'pending' AND channel <> 'pull' AND delivery_attempts < ?1 AND (last_attempt_at IS NULL "
      "OR CAST(ROUND((julianday(?2) - julianday(last_attempt_at)) * 86400000.0) AS INTEGER) >= "
      "1000 * (CASE delivery_attempts WHEN 0 THEN 0 WHEN 1 THEN 5 WHEN 2 THEN 10 WHEN 3 THEN 20 ELSE 40 END)) "
      "ORDER BY created_at ASC, id ASC LIMIT 25",
      {cap, now_text}, [](const db::Row& row) -> Result<DueMobilePayload> {
        return DueMobilePayload{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                                TRY(row.get_text(3)), TRY(row.get_int64(4)), TRY(row.get_optional_text(5))};
      });
}

Result<void> mark_delivered(db::Database& db, std::int64_t id, TimePoint now) {
  const std::string now_text = rfc3339_utc(now);
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "UPDATE mobile_outbox SET status = 'delivered', delivery_attempts = delivery_attempts + 1, "
                       "last_attempt_at = ?2, delivered_at = ?2, last_error = NULL WHERE id = ?1",
                       {id, now_text}));
  return {};
}

Result<bool> fail_mobile_delivery(db::Database& db, std::int64_t id, std::int64_t cap, std::string_view error,
                                  TimePoint now) {
  const std::string now_text = rfc3339_utc(now);
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const std::int64_t next = TRY(
      db::query_row(*guard, "SELECT delivery_attempts + 1 FROM mobile_outbox WHERE id = ?1", {id}, db::read_int64));
  const bool give_up = next >= cap;
  TRY(db::conn_execute(*guard,
                       "UPDATE mobile_outbox SET status = ?2, delivery_attempts = ?3, last_attempt_at = ?4, "
                       "failed_at = CASE WHEN ?5 = 1 THEN ?4 ELSE failed_at END, last_error = ?6 WHERE id = ?1",
                       {id, give_up ? "failed" : "pending", next, now_text, give_up ? 1 : 0, error}));
  TRY(tx.commit());
  return give_up;
}

Result<std::int64_t> purge_mobile_outbox(db::Database& db, std::int64_t hours, TimePoint now) {
  const std::string bound = rfc3339_utc(now - std::chrono::hours(hours));
  auto guard = TRY(db.conn());
  // created_at holds the database's own "YYYY-MM-DD HH:MM:SS" form and the
  // other times RFC 3339, so the bound is compared as an instant.
  return db::conn_execute(*guard,
                          "DELETE FROM mobile_outbox WHERE status IN ('delivered', 'failed', 'expired') "
                          "AND julianday(COALESCE(delivered_at, failed_at, created_at)) < julianday(?1)",
                          {bound});
}

Result<std::optional<PulledMobilePayload>> db_pull_mobile_summary(db::Database& db, TimePoint now) {
  const std::string now_text = rfc3339_utc(now);
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto row = TRY(db::query_optional_row(
      *guard,
      "SELECT id, payload_id, payload_json FROM mobile_outbox WHERE channel = 'pull' "
      "AND status IN ('pending', 'failed') AND fetched_at IS NULL ORDER BY created_at ASC, id ASC LIMIT 1",
      {}, [](const db::Row& r) -> Result<PulledMobilePayload> {
        return PulledMobilePayload{TRY(r.get_int64(0)), TRY(r.get_text(1)), TRY(r.get_text(2))};
      }));
  if (row) {
    TRY(db::conn_execute(*guard,
                         "UPDATE mobile_outbox SET fetched_at = ?2, status = 'delivered', "
                         "delivered_at = COALESCE(delivered_at, ?2) WHERE id = ?1",
                         {row->id, now_text}));
  }
  TRY(tx.commit());
  return row;
}

Result<std::vector<json::Value>> db_list_mobile_outbox(db::Database& db, std::int64_t limit) {
  const std::int64_t clamped = std::clamp<std::int64_t>(limit, 1, 200);
  auto guard = TRY(db.conn());
  using db::ColumnKind;
  return db::query_rows(
      *guard,
      "SELECT id, payload_id, channel, status, delivery_attempts, last_attempt_at, created_at, delivered_at, "
      "failed_at, last_error, fetched_at FROM mobile_outbox ORDER BY created_at DESC, id DESC LIMIT ?1",
      {clamped}, [](const db::Row& row) {
        return db::read_json_row(row, {{"id", 0, ColumnKind::Int64},
                                       {"payload_id", 1, ColumnKind::Text},
                                       {"channel", 2, ColumnKind::Text},
                                       {"status", 3, ColumnKind::Text},
                                       {"delivery_attempts", 4, ColumnKind::Int64},
                                       {"last_attempt_at", 5, ColumnKind::OptionalText},
                                       {"created_at", 6, ColumnKind::Text},
                                       {"delivered_at", 7, ColumnKind::OptionalText},
                                       {"failed_at", 8, ColumnKind::OptionalText},
                                       {"last_error", 9, ColumnKind::OptionalText},
                                       {"fetched_at", 10, ColumnKind::OptionalText}});
      });
}

}  // namespace pos::staff
