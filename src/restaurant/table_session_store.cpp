#include "restaurant/table_session_store.hpp"

#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/value.hpp"

namespace pos::restaurant {
namespace {

const std::string kSelectById =
    std::string("SELECT ") + std::string(kTableSessionColumns) + " FROM table_sessions WHERE id = ?1";
const std::string kSelectActive = std::string("SELECT ") + std::string(kTableSessionColumns) +
                                  " FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL LIMIT 1";

struct SessionHead {
  std::int64_t table_id = 0;
  std::optional<std::int64_t> order_id;
  std::optional<std::string> closed_at;
};

}  // namespace

Error session_insert_error(std::string_view prefix, const Error& error) {
  if (error.message.find("UNIQUE constraint failed") != std::string::npos) return Error("table_already_open");
  return restaurant_error(prefix, error);
}

Result<TableSession> table_session_by_id(db::Connection& c, std::int64_t session_id) {
  return db::query_row(c, kSelectById, {session_id}, table_session_from_row);
}

Result<std::optional<TableSession>> get_active_table_session(db::Connection& c, std::int64_t table_id) {
  return db::query_optional_row(c, kSelectActive, {table_id}, table_session_from_row);
}

Result<TableSession> open_table_session(db::Connection& c, const ActingUser& actor, std::int64_t table_id,
                                        std::optional<std::int64_t> server_id, std::int32_t guest_count,
                                        std::optional<std::int64_t> reservation_id) {
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  auto table = db::query_optional_row(c, "SELECT 1 FROM floor_tables WHERE id = ?1", {table_id},
                                      [](const db::Row& r) { return r.get_int64(0); });
  if (!table) return std::unexpected(restaurant_error("table lookup failed: ", table.error()));
  if (!*table) return fail("table_not_found");

  auto open = db::query_optional_row(c, "SELECT id FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL",
                                     {table_id}, [](const db::Row& r) { return r.get_int64(0); });
  if (!open) return std::unexpected(restaurant_error("session lookup failed: ", open.error()));
  if (*open) return fail("table_already_open");

  const std::int64_t server = server_id.value_or(actor.id);
  const std::int32_t guests = guest_count >= 2 ? guest_count : 1;
  auto inserted = db::conn_execute(
      c, "INSERT INTO table_sessions (table_id, server_id, guest_count, reservation_id) VALUES (?1, ?2, ?3, ?4)",
      {table_id, server, guests, reservation_id});
  if (!inserted) return std::unexpected(session_insert_error("session insert failed: ", inserted.error()));
  if (*inserted != 1) return fail("session insert produced no rows");

  auto session = table_session_by_id(c, db::last_insert_rowid(c));
  if (!session) return std::unexpected(restaurant_error("session read-back failed: ", session.error()));
  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return session;
}

Result<TableSession> close_table_session(db::Connection& c, const std::optional<ActingUser>& actor,
                                         std::int64_t session_id) {
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  auto head = db::query_optional_row(
      c, "SELECT table_id, restaurant_order_id, closed_at FROM table_sessions WHERE id = ?1", {session_id},
      [](const db::Row& r) -> Result<SessionHead> {
        return SessionHead{TRY(r.get_int64(0)), TRY(r.get_optional_int64(1)), TRY(r.get_optional_text(2))};
      });
  if (!head) return std::unexpected(restaurant_error("session lookup failed: ", head.error()));
  if (!*head) return fail("session_not_found");
  if ((*head)->closed_at) return fail("session_already_closed");

  if (auto closed = db::conn_execute(c, "UPDATE table_sessions SET closed_at = datetime('now') WHERE id = ?1",
                                     {session_id});
      !closed)
    return std::unexpected(restaurant_error("session close failed: ", closed.error()));

  if (const auto order_id = (*head)->order_id) {
    const auto payload = json::Value::object({{"session_id", session_id}});
    if (auto event = record_order_event(c, *order_id, OrderEventType::TableClosed, actor, payload); !event)
      return std::unexpected(restaurant_error("event append failed: ", event.error()));
  }

  auto session = table_session_by_id(c, session_id);
  if (!session) return std::unexpected(restaurant_error("session read-back failed: ", session.error()));
  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return session;
}

Result<TableSession> db_restaurant_open_table_session(const db::Database& db, const ActingUser& actor,
                                                      std::int64_t table_id, std::optional<std::int64_t> server_id,
                                                      std::int32_t guest_count,
                                                      std::optional<std::int64_t> reservation_id) {
  auto guard = TRY(db.conn());
  return open_table_session(*guard, actor, table_id, server_id, guest_count, reservation_id);
}

Result<TableSession> db_restaurant_close_table_session(const db::Database& db,
                                                       const std::optional<ActingUser>& actor,
                                                       std::int64_t session_id) {
  auto guard = TRY(db.conn());
  return close_table_session(*guard, actor, session_id);
}

Result<std::optional<TableSession>> db_restaurant_get_active_session_for_table(const db::Database& db,
                                                                               std::int64_t table_id) {
  auto guard = TRY(db.conn());
  return get_active_table_session(*guard, table_id);
}

}  // namespace pos::restaurant
