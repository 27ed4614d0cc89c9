#include "restaurant/floor_table_store.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::restaurant {
namespace {

constexpr std::string_view kInsertTable =
    "INSERT INTO floor_tables (number, name, capacity, shape, floor_id, x, y, width, height, rotation, "
    "server_id, server_name, color, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
constexpr std::string_view kDeleteTable = "DELETE FROM floor_tables WHERE id = ?1";

#define POS_FLOOR_TABLE_COLUMNS                                                                            \
  "SELECT id, number, name, capacity, shape, status, floor_id, x, y, width, height, rotation, merged_with, " \
  "current_order_id, current_guests, seated_at, server_id, server_name, color, notes FROM floor_tables "
constexpr std::string_view kSelectAllTables = POS_FLOOR_TABLE_COLUMNS "ORDER BY number";
constexpr std::string_view kSelectFloorTables = POS_FLOOR_TABLE_COLUMNS "WHERE floor_id = ?1 ORDER BY number";
#undef POS_FLOOR_TABLE_COLUMNS

constexpr std::string_view kUpdateLiveState =
    "UPDATE floor_tables SET status = ?1, current_order_id = ?2, current_guests = ?3, seated_at = ?4, "
    "server_id = ?5, server_name = ?6, merged_with = ?7, notes = ?8 WHERE id = ?9";
constexpr std::string_view kUpdateDetails =
    "UPDATE floor_tables SET number = ?1, name = ?2, capacity = ?3, shape = ?4, color = ?5 WHERE id = ?6";
constexpr std::string_view kUpdateCapacity = "UPDATE floor_tables SET capacity = ?1 WHERE id = ?2";
constexpr std::string_view kUpdatePosition =
    "UPDATE floor_tables SET x = ?1, y = ?2, width = ?3, height = ?4, rotation = ?5 WHERE id = ?6";
constexpr std::string_view kReleaseOccupied =
    "UPDATE floor_tables SET status = 'cleaning', current_order_id = '', current_guests = 0, seated_at = '' "
    "WHERE number = ?1 AND status = 'occupied'";

// The six texts the schema lets be NULL read as their defaults, so one old
// row does not fail the whole floor plan.
Result<FloorTable> read_floor_table_row(const db::Row& row) {
  FloorTable t;
  t.id = TRY(row.get_int64(0));
  t.number = TRY(row.get_int32(1));
  t.name = TRY(row.get_text(2));
  t.capacity = TRY(row.get_int32(3));
  t.shape = TRY(row.get_text(4));
  t.status = TRY(row.get_text(5));
  t.floor_id = TRY(row.get_int64(6));
  t.x = TRY(row.get_double(7));
  t.y = TRY(row.get_double(8));
  t.width = TRY(row.get_double(9));
  t.height = TRY(row.get_double(10));
  t.rotation = TRY(row.get_double(11));
  t.merged_with = TRY(row.get_optional_text(12)).value_or(std::string(kEmptyGroupList));
  t.current_order_id = TRY(row.get_optional_text(13)).value_or("");
  t.current_guests = TRY(row.get_int32(14));
  t.seated_at = TRY(row.get_optional_text(15)).value_or("");
  t.server_id = TRY(row.get_int64(16));
  t.server_name = TRY(row.get_optional_text(17)).value_or("");
  t.color = TRY(row.get_optional_text(18)).value_or("");
  t.notes = TRY(row.get_optional_text(19)).value_or("");
  return t;
}

// One statement in its own immediate transaction; a change that meets no
// table says so.
Result<void> write_one(db::Database& db, std::string_view sql, std::initializer_list<db::Param> params) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (TRY(db::conn_execute(*guard, sql, params)) == 0) return std::unexpected(db::no_rows_error());
  return tx.commit();
}

}  // namespace

Result<std::int64_t> db_create_floor_table(db::Database& db, const NewFloorTable& t) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard, kInsertTable,
                       {t.number, t.name, t.capacity, t.shape, t.floor_id, t.x, t.y, t.width, t.height, t.rotation,
                        t.server_id, t.server_name, t.color, t.notes}));
  const auto id = db::last_insert_rowid(*guard);
  TRY(tx.commit());
  return id;
}

Result<void> db_delete_floor_table(db::Database& db, std::int64_t id) { return write_one(db, kDeleteTable, {id}); }

Result<std::vector<FloorTable>> db_get_all_tables(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSelectAllTables, {}, read_floor_table_row);
}

Result<std::vector<FloorTable>> db_get_floor_tables(db::Database& db, std::int64_t floor_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSelectFloorTables, {floor_id}, read_floor_table_row);
}

Result<void> db_update_floor_table(db::Database& db, std::int64_t id, const FloorTableLiveState& s) {
  return write_one(db, kUpdateLiveState,
                   {s.status, s.current_order_id, s.current_guests, s.seated_at, s.server_id, s.server_name,
                    s.merged_with, s.notes, id});
}

Result<void> db_update_floor_table_details(db::Database& db, std::int64_t id, const FloorTableDetails& d) {
  return write_one(db, kUpdateDetails, {d.number, d.name, d.capacity, d.shape, d.color, id});
}

Result<void> db_update_floor_table_capacity(db::Database& db, std::int64_t id, std::int32_t capacity) {
  return write_one(db, kUpdateCapacity, {capacity, id});
}

Result<void> db_update_floor_table_position(db::Database& db, std::int64_t id, const FloorTablePosition& p) {
  return write_one(db, kUpdatePosition, {p.x, p.y, p.width, p.height, p.rotation, id});
}

Result<std::int64_t> release_occupied_tables(db::Connection& connection, std::string_view table_number) {
  return db::conn_execute(connection, kReleaseOccupied, {table_number});
}

}  // namespace pos::restaurant
