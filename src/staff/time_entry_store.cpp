#include "staff/time_entry_store.hpp"

namespace pos::staff {
namespace {

constexpr const char* kSelectEntries =
    "SELECT id, user_id, user_name, entry_type, timestamp, notes, location, auto_clocked FROM time_entries "
    "WHERE user_id = ?1 ORDER BY timestamp DESC LIMIT ?2";

}  // namespace

Result<json::Value> read_time_entry_row(const db::Row& row) {
  json::Object entry;
  entry.set("id", TRY(row.get_int64(0)));
  entry.set("user_id", TRY(row.get_int64(1)));
  entry.set("user_name", TRY(row.get_text(2)));
  entry.set("entry_type", TRY(row.get_text(3)));
  entry.set("timestamp", TRY(row.get_text(4)));
  entry.set("notes", TRY(row.get_optional_text(5)).value_or(""));
  entry.set("location", TRY(row.get_optional_text(6)).value_or("POS Terminal"));
  entry.set("auto_clocked", TRY(row.get_int64(7)) != 0);
  return json::Value(std::move(entry));
}

Result<std::int64_t> db_add_time_entry(db::Database& db, const NewTimeEntry& e) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO time_entries (user_id, user_name, entry_type, timestamp, notes, location, "
                       "auto_clocked) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       {e.user_id, e.user_name, e.entry_type, e.timestamp, e.notes, e.location, e.auto_clocked}));
  return db::last_insert_rowid(*guard);
}

Result<json::Value> db_get_time_entries(db::Database& db, std::int64_t user_id, std::int64_t limit) {
  auto guard = TRY(db.conn());
  return json::Value(TRY(db::query_rows(*guard, kSelectEntries, {user_id, limit}, read_time_entry_row)));
}

Result<std::optional<json::Value>> db_get_last_time_entry(db::Database& db, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, kSelectEntries, {user_id, std::int64_t{1}}, read_time_entry_row);
}

}  // namespace pos::staff
