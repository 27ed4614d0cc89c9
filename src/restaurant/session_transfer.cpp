#include "restaurant/session_transfer.hpp"

#include <algorithm>
#include <string>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "restaurant/table_session_store.hpp"

namespace pos::restaurant {
namespace {

struct OpenSession {
  std::int64_t id = 0;
  std::optional<std::int64_t> order_id;
};

Result<std::optional<OpenSession>> open_session_of(db::Connection& c, std::int64_t table_id) {
  return db::query_optional_row(
      c, "SELECT id, restaurant_order_id FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL", {table_id},
      [](const db::Row& r) -> Result<OpenSession> {
        return OpenSession{TRY(r.get_int64(0)), TRY(r.get_optional_int64(1))};
      });
}

Result<void> close_source_session(db::Connection& c, std::int64_t session_id) {
  if (auto done = db::conn_execute(c, "UPDATE table_sessions SET closed_at = datetime('now') WHERE id = ?1",
                                   {session_id});
      !done)
    return std::unexpected(restaurant_error("source close failed: ", done.error()));
  return {};
}

// The order follows its seating: it points at the new table and session, and
// the session points back at it.
Result<void> move_order_to_session(db::Connection& c, std::int64_t order_id, std::int64_t table_id,
                                   std::int64_t session_id) {
  if (auto moved = db::conn_execute(c,
                                    "UPDATE restaurant_orders SET table_id = ?1, table_session_id = ?2, "
                                    "updated_at = datetime('now') WHERE id = ?3",
                                    {table_id, session_id, order_id});
      !moved)
    return std::unexpected(restaurant_error("order table update failed: ", moved.error()));
  if (auto linked = db::conn_execute(c, "UPDATE table_sessions SET restaurant_order_id = ?1 WHERE id = ?2",
                                     {order_id, session_id});
      !linked)
    return std::unexpected(restaurant_error("session link failed: ", linked.error()));
  return {};
}

// Moves the source order's items into the target order and closes the source.
// Money already taken on the source order would be left behind on a closed
// order with no items, so such an order is refused.
Result<void> fold_order_into(db::Connection& c, std::int64_t source_order_id, std::int64_t target_order_id) {
  auto paid = db::query_row(c,
                            "SELECT EXISTS (SELECT 1 FROM restaurant_payments WHERE order_id = ?1 "
                            "AND voided_at IS NULL)",
                            {source_order_id}, [](const db::Row& r) { return r.get_bool(0); });
  if (!paid) return std::unexpected(restaurant_error("payment lookup failed: ", paid.error()));
  if (*paid) return fail("source_order_has_payments");
  if (auto moved = db::conn_execute(c,
                                    "UPDATE restaurant_order_items SET order_id = ?1, updated_at = datetime('now') "
                                    "WHERE order_id = ?2",
                                    {target_order_id, source_order_id});
      !moved)
    return std::unexpected(restaurant_error("item merge failed: ", moved.error()));
  if (auto closed = db::conn_execute(c,
                                     "UPDATE restaurant_orders SET service_status = 'closed', "
                                     "closed_at = datetime('now'), updated_at = datetime('now') WHERE id = ?1",
                                     {source_order_id});
      !closed)
    return std::unexpected(restaurant_error("source order close failed: ", closed.error()));
  return {};
}

// Subtotal from the live items; total = subtotal - discount + tax + service
// charge; balance = total - live payments, never below 0. When the sum itself
// cannot be read the merge fails rather than store an amount never computed.
Result<void> recompute_order_totals(db::Connection& c, std::int64_t order_id) {
  auto subtotal = db::query_row(c,
                                "SELECT COALESCE(SUM(total_cents), 0) FROM restaurant_order_items "
                                "WHERE order_id = ?1 AND kitchen_status NOT IN ('voided', 'comped')",
                                {order_id}, [](const db::Row& r) { return r.get_int64(0); });
  if (!subtotal) return std::unexpected(restaurant_error("totals recompute failed: ", subtotal.error()));
  if (auto done = db::conn_execute(
          c,
          "UPDATE restaurant_orders SET subtotal_cents = ?1, "
          "total_cents = ?1 - discount_cents + tax_cents + service_charge_cents, "
          "balance_cents = MAX(0, ?1 - discount_cents + tax_cents + service_charge_cents - "
          "(SELECT COALESCE(SUM(amount_cents), 0) FROM restaurant_payments WHERE order_id = ?2 "
          "AND voided_at IS NULL)), "
          "updated_at = datetime('now') WHERE id = ?2",
          {*subtotal, order_id});
      !done)
    return std::unexpected(restaurant_error("totals recompute failed: ", done.error()));
  return {};
}

std::string int_list_text(const std::vector<std::int64_t>& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(ids[i]);
  }
  return text + "]";
}

json::Value int_list_value(const std::vector<std::int64_t>& ids) {
  json::Array array;
  for (auto id : ids) array.emplace_back(id);
  return json::Value(std::move(array));
}

}  // namespace

Result<TableSession> transfer_table_session(db::Connection& c, const std::optional<ActingUser>& actor,
                                            std::int64_t from_table_id, std::int64_t to_table_id) {
  if (from_table_id == to_table_id) return fail("cannot transfer to the same table");
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  struct Source {
    std::int64_t id = 0;
    std::optional<std::int64_t> order_id;
    std::optional<std::int64_t> server_id;
    std::int64_t guest_count = 1;
  };
  auto source = db::query_optional_row(c,
                                       "SELECT id, restaurant_order_id, server_id, guest_count FROM table_sessions "
                                       "WHERE table_id = ?1 AND closed_at IS NULL",
                                       {from_table_id}, [](const db::Row& r) -> Result<Source> {
                                         return Source{TRY(r.get_int64(0)), TRY(r.get_optional_int64(1)),
                                                       TRY(r.get_optional_int64(2)), TRY(r.get_int64(3))};
                                       });
  if (!source) return std::unexpected(restaurant_error("source session lookup failed: ", source.error()));
  if (!*source) return fail("session_not_found");
  const Source from = **source;

  auto occupied = db::query_optional_row(c, "SELECT id FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL",
                                         {to_table_id}, [](const db::Row& r) { return r.get_int64(0); });
  if (!occupied) return std::unexpected(restaurant_error("target session lookup failed: ", occupied.error()));
  if (*occupied) return fail("table_already_open");

  auto table = db::query_optional_row(c, "SELECT 1 FROM floor_tables WHERE id = ?1", {to_table_id},
                                      [](const db::Row& r) { return r.get_int64(0); });
  if (!table) return std::unexpected(restaurant_error("table lookup failed: ", table.error()));
  if (!*table) return fail("table_not_found");

  TRY(close_source_session(c, from.id));
  auto inserted = db::conn_execute(c,
                                   "INSERT INTO table_sessions (table_id, server_id, guest_count, "
                                   "transferred_from_session_id) VALUES (?1, ?2, ?3, ?4)",
                                   {to_table_id, from.server_id, from.guest_count, from.id});
  if (!inserted) return std::unexpected(session_insert_error("target session insert failed: ", inserted.error()));
  const std::int64_t new_session_id = db::last_insert_rowid(c);

  if (from.order_id) {
    TRY(move_order_to_session(c, *from.order_id, to_table_id, new_session_id));
    const auto payload = json::Value::object({{"from_table_id", from_table_id},
                                              {"new_session_id", new_session_id},
                                              {"source_session_id", from.id},
                                              {"to_table_id", to_table_id}});
    if (auto event = record_order_event(c, *from.order_id, OrderEventType::TableTransferred, actor, payload); !event)
      return std::unexpected(restaurant_error("event append failed: ", event.error()));
  }

  auto session = table_session_by_id(c, new_session_id);
  if (!session) return std::unexpected(restaurant_error("session read-back failed: ", session.error()));
  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return session;
}

Result<TableSession> merge_table_sessions(db::Connection& c, const std::optional<ActingUser>& actor,
                                          std::int64_t target_table_id,
                                          const std::vector<std::int64_t>& source_table_ids) {
  if (source_table_ids.empty()) return fail("source_table_ids must not be empty");
  if (std::ranges::find(source_table_ids, target_table_id) != source_table_ids.end())
    return fail("target table cannot be in source list");
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  struct Target {
    std::int64_t id = 0;
    std::optional<std::int64_t> order_id;
    std::string merged_json;
  };
  auto found = db::query_optional_row(c,
                                      "SELECT id, restaurant_order_id, merged_from_session_ids_json "
                                      "FROM table_sessions WHERE table_id = ?1 AND closed_at IS NULL",
                                      {target_table_id}, [](const db::Row& r) -> Result<Target> {
                                        return Target{TRY(r.get_int64(0)), TRY(r.get_optional_int64(1)),
                                                      TRY(r.get_text(2))};
                                      });
  if (!found) return std::unexpected(restaurant_error("target session lookup failed: ", found.error()));
  if (!*found) return fail("target table has no active session");
  Target target = std::move(**found);

  // A stored list that does not parse is replaced by what this merge writes.
  std::vector<std::int64_t> merged = json::parse_json_int_list(target.merged_json).value_or(std::vector<std::int64_t>{});

  for (const std::int64_t table_id : source_table_ids) {
    auto source = open_session_of(c, table_id);
    if (!source) return std::unexpected(restaurant_error("source session lookup failed: ", source.error()));
    if (!*source) continue;  // no open session (unknown table, or named twice)
    const OpenSession from = **source;
    TRY(close_source_session(c, from.id));
    merged.push_back(from.id);
    if (!from.order_id || from.order_id == target.order_id) continue;
    if (target.order_id) {
      TRY(fold_order_into(c, *from.order_id, *target.order_id));
    } else {
      // The target seating had no order yet: this one moves over whole and
      // later source orders join it.
      TRY(move_order_to_session(c, *from.order_id, target_table_id, target.id));
      target.order_id = from.order_id;
    }
  }

  if (auto stored = db::conn_execute(c, "UPDATE table_sessions SET merged_from_session_ids_json = ?1 WHERE id = ?2",
                                     {int_list_text(merged), target.id});
      !stored)
    return std::unexpected(restaurant_error("merged list update failed: ", stored.error()));

  if (target.order_id) {
    TRY(recompute_order_totals(c, *target.order_id));
    const auto payload = json::Value::object({{"merged_session_ids", int_list_value(merged)},
                                              {"source_table_ids", int_list_value(source_table_ids)},
                                              {"target_table_id", target_table_id}});
    if (auto event = record_order_event(c, *target.order_id, OrderEventType::TablesMerged, actor, payload); !event)
      return std::unexpected(restaurant_error("event append failed: ", event.error()));
  }

  auto session = table_session_by_id(c, target.id);
  if (!session) return std::unexpected(restaurant_error("session read-back failed: ", session.error()));
  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return session;
}

Result<TableSession> db_restaurant_transfer_table_session(const db::Database& db,
                                                          const std::optional<ActingUser>& actor,
                                                          std::int64_t from_table_id, std::int64_t to_table_id) {
  auto guard = TRY(db.conn());
  return transfer_table_session(*guard, actor, from_table_id, to_table_id);
}

Result<TableSession> db_restaurant_merge_table_sessions(const db::Database& db,
                                                        const std::optional<ActingUser>& actor,
                                                        std::int64_t target_table_id,
                                                        const std::vector<std::int64_t>& source_table_ids) {
  auto guard = TRY(db.conn());
  return merge_table_sessions(*guard, actor, target_table_id, source_table_ids);
}

}  // namespace pos::restaurant
