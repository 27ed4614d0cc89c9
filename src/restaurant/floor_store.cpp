#include "restaurant/floor_store.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::restaurant {
namespace {

constexpr std::string_view kInsertFloor = "INSERT INTO floors (name, sort_order) VALUES (?1, ?2)";
constexpr std::string_view kRenameFloor = "UPDATE floors SET name = ?1 WHERE id = ?2";
constexpr std::string_view kDeleteTablesOfFloor = "DELETE FROM floor_tables WHERE floor_id = ?1";
constexpr std::string_view kDeleteFloor = "DELETE FROM floors WHERE id = ?1";
constexpr std::string_view kSelectFloors =
    "SELECT id, name, sort_order, background_image FROM floors ORDER BY sort_order";

// `background_image` may hold NULL in rows written before this code; it
// reads as the empty text rather than failing the whole list.
Result<Floor> read_floor_row(const db::Row& row) {
  Floor floor;
  floor.id = TRY(row.get_int64(0));
  floor.name = TRY(row.get_text(1));
  floor.sort_order = TRY(row.get_int32(2));
  floor.background_image = TRY(row.get_optional_text(3)).value_or("");
  return floor;
}

}  // namespace

Result<std::int64_t> db_create_floor(db::Database& db, const std::string& name, std::int32_t sort_order) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard, kInsertFloor, {name, sort_order}));
  const auto id = db::last_insert_rowid(*guard);
  TRY(tx.commit());
  return id;
}

Result<void> db_rename_floor(db::Database& db, std::int64_t id, const std::string& name) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (TRY(db::conn_execute(*guard, kRenameFloor, {name, id})) == 0) return std::unexpected(db::no_rows_error());
  return tx.commit();
}

Result<void> db_delete_floor(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard, kDeleteTablesOfFloor, {id}));
  // An unknown floor is refused, and the transaction takes nothing back.
  if (TRY(db::conn_execute(*guard, kDeleteFloor, {id})) == 0) return std::unexpected(db::no_rows_error());
  return tx.commit();
}

Result<std::vector<Floor>> db_get_all_floors(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSelectFloors, {}, read_floor_row);
}

}  // namespace pos::restaurant
