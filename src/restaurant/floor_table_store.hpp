// The tables of the dining room's floors: their layout on the plan and their
// live service state. Each write runs in its own immediate transaction; an
// update or delete whose id names no table changes nothing. Values are stored
// as given: the floor plan and the status vocabulary belong to the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/floor_records.hpp"

namespace pos::restaurant {

// What a new table is created with; its live state starts "available", with
// no order, no guests, no seating time and an empty merge group.
struct NewFloorTable {
  std::int32_t number = 0;
  std::string name;
  std::int32_t capacity = 0;
  std::string shape;
  std::int64_t floor_id = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;
  std::int64_t server_id = 0;
  std::string server_name;
  std::string color;
  std::string notes;
};

// The live columns the page writes when staff seat, serve or clear a table.
struct FloorTableLiveState {
  std::string status;
  std::string current_order_id;
  std::int32_t current_guests = 0;
  std::string seated_at;
  std::int64_t server_id = 0;
  std::string server_name;
  std::string merged_with;
  std::string notes;
};

struct FloorTableDetails {
  std::int32_t number = 0;
  std::string name;
  std::int32_t capacity = 0;
  std::string shape;
  std::string color;
};

struct FloorTablePosition {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;
};

// Answers the new table's id; a floor id that names no floor fails with
// "FOREIGN KEY constraint failed".
Result<std::int64_t> db_create_floor_table(db::Database& db, const NewFloorTable& table);
// Fails with "FOREIGN KEY constraint failed" while a session, order or
// reservation names the table.
Result<void> db_delete_floor_table(db::Database& db, std::int64_t id);

// Tables of every floor, or of one floor, by `number`.
Result<std::vector<FloorTable>> db_get_all_tables(db::Database& db);
Result<std::vector<FloorTable>> db_get_floor_tables(db::Database& db, std::int64_t floor_id);

// Overwrites all eight live columns at once, the merge group list included.
Result<void> db_update_floor_table(db::Database& db, std::int64_t id, const FloorTableLiveState& state);
Result<void> db_update_floor_table_details(db::Database& db, std::int64_t id, const FloorTableDetails& details);
Result<void> db_update_floor_table_capacity(db::Database& db, std::int64_t id, std::int32_t capacity);
Result<void> db_update_floor_table_position(db::Database& db, std::int64_t id, const FloorTablePosition& position);

// For the operations that cancel or delete what was served at a table by its
// number (a cancelled order, a cancelled counter-kitchen order, a deleted
// sale): every "occupied" table with that number becomes "cleaning" with no
// order, no guests and no seating time; server, notes and merge group stay,
// and tables in any other status are left alone. Runs inside the caller's
// transaction on the connection it holds; answers the number of tables
// released. The number is matched as the sales keep it, as text.
Result<std::int64_t> release_occupied_tables(db::Connection& connection, std::string_view table_number);

}  // namespace pos::restaurant
