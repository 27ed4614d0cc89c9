#include "restaurant/wait_list_store.hpp"

#include "db/statement.hpp"

namespace pos::restaurant {
namespace {

Result<WaitListEntry> wait_list_entry_from_row(const db::Row& row) {
  WaitListEntry e;
  e.id = TRY(row.get_int64(0));
  e.customer_name = TRY(row.get_text(1));
  e.phone = TRY(row.get_optional_text(2));
  e.party_size = TRY(row.get_int64(3));
  e.quoted_minutes = TRY(row.get_optional_int64(4));
  e.added_at = TRY(row.get_text(5));
  e.seated_at = TRY(row.get_optional_text(6));
  e.removed_at = TRY(row.get_optional_text(7));
  e.linked_reservation_id = TRY(row.get_optional_int64(8));
  e.notes = TRY(row.get_optional_text(9));
  return e;
}

}  // namespace

Result<std::int64_t> db_add_wait_list_entry(db::Database& db, const json::Value& entry) {
  const WaitListInput in = read_wait_list_input(entry);
  auto conn = TRY(db.conn());
  TRY(db::conn_execute(*conn,
                       "INSERT INTO wait_list (customer_name, phone, party_size, quoted_minutes, notes, "
                       "linked_reservation_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {in.customer_name.value_or(std::string()), in.phone, in.party_size.value_or(1),
                        in.quoted_minutes, in.notes, in.linked_reservation_id}));
  return db::last_insert_rowid(*conn);
}

Result<void> db_update_wait_list_entry(db::Database& db, std::int64_t id, const json::Value& data) {
  const WaitListInput in = read_wait_list_input(data);
  auto conn = TRY(db.conn());
  TRY(db::conn_execute(*conn,
                       "UPDATE wait_list SET customer_name = COALESCE(?2, customer_name), "
                       "phone = COALESCE(?3, phone), party_size = COALESCE(?4, party_size), "
                       "quoted_minutes = COALESCE(?5, quoted_minutes), notes = COALESCE(?6, notes) "
                       "WHERE id = ?1 AND removed_at IS NULL AND seated_at IS NULL",
                       {id, in.customer_name, in.phone, in.party_size, in.quoted_minutes, in.notes}));
  return {};
}

Result<void> db_seat_wait_list_entry(db::Database& db, std::int64_t id) {
  auto conn = TRY(db.conn());
  TRY(db::conn_execute(*conn,
                       "UPDATE wait_list SET seated_at = datetime('now') "
                       "WHERE id = ?1 AND seated_at IS NULL AND removed_at IS NULL",
                       {id}));
  return {};
}

Result<void> db_remove_wait_list_entry(db::Database& db, std::int64_t id) {
  auto conn = TRY(db.conn());
  TRY(db::conn_execute(*conn,
                       "UPDATE wait_list SET removed_at = datetime('now') "
                       "WHERE id = ?1 AND removed_at IS NULL AND seated_at IS NULL",
                       {id}));
  return {};
}

Result<std::vector<WaitListEntry>> db_list_active_wait_list(db::Database& db) {
  auto conn = TRY(db.conn());
  return db::query_rows(*conn,
                        "SELECT id, customer_name, phone, party_size, quoted_minutes, added_at, seated_at, "
                        "removed_at, linked_reservation_id, notes FROM wait_list "
                        "WHERE removed_at IS NULL AND seated_at IS NULL ORDER BY added_at",
                        {}, wait_list_entry_from_row);
}

}  // namespace pos::restaurant
