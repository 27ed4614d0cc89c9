#include "restaurant/reservation_store.hpp"

#include "db/statement.hpp"

namespace pos::restaurant {
namespace {

constexpr std::string_view kSelect =
    "SELECT id, table_id, customer_name, customer_phone, party_size, reserved_date, reserved_time, "
    "reserved_at_utc, timezone_name, duration_minutes, notes, status, created_at FROM reservations ";

// The nullable texts (phone, notes, creation time) read as '' when an older
// row left them NULL; any other mismatch fails the listing.
Result<std::string> text_or_empty(const db::Row& row, int index) {
  return TRY(row.get_optional_text(index)).value_or(std::string());
}

Result<Reservation> reservation_from_row(const db::Row& row) {
  Reservation r;
  r.id = TRY(row.get_int64(0));
  r.table_id = TRY(row.get_int64(1));
  r.customer_name = TRY(row.get_text(2));
  r.customer_phone = TRY(text_or_empty(row, 3));
  r.party_size = TRY(row.get_int32(4));
  r.reserved_date = TRY(row.get_text(5));
  r.reserved_time = TRY(row.get_text(6));
  r.reserved_at_utc = TRY(row.get_text(7));
  r.timezone_name = TRY(row.get_text(8));
  r.duration_minutes = TRY(row.get_int32(9));
  r.notes = TRY(text_or_empty(row, 10));
  r.status = TRY(row.get_text(11));
  r.created_at = TRY(text_or_empty(row, 12));
  return r;
}

}  // namespace

Result<std::int64_t> db_create_reservation(db::Database& db, const NewReservation& b) {
  auto conn = TRY(db.conn());
  TRY(db::conn_execute(*conn,
                       "INSERT INTO reservations (table_id, customer_name, customer_phone, party_size, "
                       "reserved_date, reserved_time, reserved_at_utc, timezone_name, duration_minutes, notes) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                       {b.table_id, b.customer_name, b.customer_phone, b.party_size, b.reserved_date,
                        b.reserved_time, b.reserved_at_utc, b.timezone_name, b.duration_minutes, b.notes}));
  return db::last_insert_rowid(*conn);
}

Result<void> db_delete_reservation(db::Database& db, std::int64_t id) {
  auto conn = TRY(db.conn());
  TRY(db::conn_execute(*conn, "DELETE FROM reservations WHERE id = ?1", {id}));
  return {};
}

Result<void> db_update_reservation_status(db::Database& db, std::int64_t id, std::string_view status) {
  auto conn = TRY(db.conn());
  TRY(db::conn_execute(*conn, "UPDATE reservations SET status = ?2 WHERE id = ?1", {id, status}));
  return {};
}

Result<std::vector<Reservation>> db_get_all_reservations(db::Database& db) {
  static const std::string sql =
      std::string(kSelect) + "ORDER BY reserved_at_utc DESC, reserved_date DESC, reserved_time DESC";
  auto conn = TRY(db.conn());
  return db::query_rows(*conn, sql, {}, reservation_from_row);
}

Result<std::vector<Reservation>> db_get_reservations_by_date(db::Database& db, std::string_view date) {
  static const std::string sql = std::string(kSelect) +
                                 "WHERE reserved_date = ?1 AND status IN ('pending', 'confirmed') "
                                 "ORDER BY reserved_at_utc, reserved_time";
  auto conn = TRY(db.conn());
  return db::query_rows(*conn, sql, {date}, reservation_from_row);
}

}  // namespace pos::restaurant
