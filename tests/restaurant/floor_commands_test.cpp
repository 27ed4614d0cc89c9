// Floors and floor tables through the command handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/transaction.hpp"
#include "floor_test_support.hpp"
#include "restaurant/floor_table_store.hpp"

namespace pos::restaurant {
namespace {

using test::FloorTest;

class FloorCommands : public FloorTest {};

std::string new_table_body(int number, std::int64_t floor_id, const std::string& name = "Window") {
  return R"({"number":)" + std::to_string(number) + R"(,"name":")" + name +
         R"(","capacity":6,"shape":"round","floorId":)" + std::to_string(floor_id) +
         R"(,"x":1.5,"y":20,"width":8.25,"height":8.25,"rotation":-45,"serverId":3,"serverName":"Lina",)" +
         R"("color":"#aa0000","notes":"by the door"})";
}

TEST_F(FloorCommands, FloorsAreCreatedRenamedListedBySortOrderAndDeletedWithTheirTables) {
  sign_in("Samir", "admin");
  EXPECT_EQ(call_text("create_floor", R"({"name":"Hall","sortOrder":2})"), "1");
  EXPECT_EQ(call_text("create_floor", R"({"name":"Terrace","sortOrder":1})"), "2");
  EXPECT_EQ(call_text("rename_floor", R"({"id":2,"name":"Roof terrace"})"), "null");
  EXPECT_EQ(call_text("rename_floor", R"({"id":99,"name":"Nowhere"})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_floor", R"({"id":99})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("get_all_floors"),
            R"([{"id":2,"name":"Roof terrace","sort_order":1,"background_image":""},)"
            R"({"id":1,"name":"Hall","sort_order":2,"background_image":""}])");

  add_table(1, 1, 4, 4);
  add_table(2, 1, 5, 4);
  add_table(3, 2, 4, 2);
  EXPECT_EQ(call_text("delete_floor", R"({"id":1})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floors"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floor_tables"), 1);
  EXPECT_EQ(scalar_int("SELECT floor_id FROM floor_tables"), 2);
}

TEST_F(FloorCommands, ANewTableStartsFreeAndListsWithEveryKey) {
  sign_in("Samir", "admin");
  const auto hall = add_floor("Hall");
  const auto terrace = add_floor("Terrace");
  EXPECT_EQ(call_text("create_floor_table", new_table_body(5, hall)), "1");
  EXPECT_EQ(call_text("get_floor_tables", R"({"floorId":)" + std::to_string(hall) + "}"),
            R"([{"id":1,"number":5,"name":"Window","capacity":6,"shape":"round","status":"available","floor_id":1,)"
            R"("x":1.5,"y":20.0,"width":8.25,"height":8.25,"rotation":-45.0,"merged_with":"[]",)"
            R"("current_order_id":"","current_guests":0,"seated_at":"","server_id":3,"server_name":"Lina",)"
            R"("color":"#aa0000","notes":"by the door"}])");

  // Numbers are not unique, on one floor or across floors; the whole room
  // lists by number alone.
  EXPECT_EQ(call_text("create_floor_table", new_table_body(5, hall, "Corner")), "2");
  EXPECT_EQ(call_text("create_floor_table", new_table_body(2, terrace, "Sun")), "3");
  EXPECT_EQ(call_text("create_floor_table", new_table_body(5, terrace, "Shade")), "4");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floor_tables WHERE number = 5"), 3);
  const auto all = call_text("get_all_tables");
  EXPECT_LT(all.find(R"("name":"Sun")"), all.find(R"("name":"Window")"));
  EXPECT_NE(all.find(R"("name":"Shade")"), std::string::npos);
  EXPECT_NE(all.find(R"("name":"Corner")"), std::string::npos);
  EXPECT_EQ(call_text("get_floor_tables", R"({"floorId":77})"), "[]");

  EXPECT_EQ(call_text("create_floor_table", new_table_body(9, 77)), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floor_tables"), 4);
}

TEST_F(FloorCommands, UpdatesOverwriteTheirColumnsAndLeaveTheRest) {
  sign_in("Samir", "admin");
  const auto hall = add_floor("Hall");
  add_table(1, hall, 4, 4);
  exec("UPDATE floor_tables SET merged_with = '[2,3]', color = 'blue' WHERE id = 1");

  EXPECT_EQ(call_text("update_floor_table",
                      R"({"id":1,"status":"occupied","currentOrderId":"R-17","currentGuests":3,)"
                      R"("seatedAt":"2026-03-01 10:00","serverId":8,"serverName":"Yanis","mergedWith":"[]","notes":"VIP"})"),
            "null");
  EXPECT_EQ(state_of(1), "occupied|4|[]|VIP|R-17|3|2026-03-01 10:00|8|Yanis");

  EXPECT_EQ(call_text("update_floor_table_details",
                      R"({"id":1,"number":12,"name":"Booth","capacity":-2,"shape":"rect","color":"green"})"),
            "null");
  EXPECT_EQ(scalar_text("SELECT number || '|' || name || '|' || capacity || '|' || shape || '|' || color || '|' || "
                        "status FROM floor_tables WHERE id = 1"),
            "12|Booth|-2|rect|green|occupied");
  EXPECT_EQ(call_text("update_floor_table_capacity", R"({"id":1,"capacity":10})"), "null");
  EXPECT_EQ(call_text("update_floor_table_position", R"({"id":1,"x":3,"y":4.5,"width":20,"height":10,"rotation":90})"),
            "null");
  EXPECT_EQ(scalar_text("SELECT capacity || '|' || x || '|' || y || '|' || width || '|' || height || '|' || rotation "
                        "FROM floor_tables WHERE id = 1"),
            "10|3.0|4.5|20.0|10.0|90.0");

  // An id that names no table changes nothing and says so.
  const auto before = all_rows();
  EXPECT_EQ(call_text("update_floor_table_capacity", R"({"id":404,"capacity":1})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_floor_table", R"({"id":404})"), "ERR: Query returned no rows");
  EXPECT_EQ(all_rows(), before);
  EXPECT_EQ(call_text("delete_floor_table", R"({"id":1})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floor_tables"), 0);
}

TEST_F(FloorCommands, ATableStillInUseKeepsItselfAndItsFloor) {
  sign_in("Samir", "admin");
  const auto hall = add_floor("Hall");
  add_table(1, hall, 1, 4);
  add_table(2, hall, 2, 4);
  add_table(3, hall, 3, 4);
  exec("INSERT INTO table_sessions (table_id, closed_at) VALUES (3, '2026-02-01 12:00:00')");
  const auto before = all_rows();

  EXPECT_EQ(call_text("delete_floor_table", R"({"id":3})"), "ERR: FOREIGN KEY constraint failed");
  // The floor's tables go in the same transaction as the floor: the one in
  // use keeps them all, and the floor with them.
  EXPECT_EQ(call_text("delete_floor", R"({"id":1})"), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(all_rows(), before);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floors"), 1);

  // When the floor itself cannot go after its tables did, the tables come back.
  exec("DELETE FROM table_sessions");
  exec("CREATE TRIGGER keep_floors BEFORE DELETE ON floors BEGIN SELECT RAISE(ABORT, 'floors are kept'); END");
  EXPECT_EQ(call_text("delete_floor", R"({"id":1})"), "ERR: floors are kept");
  EXPECT_EQ(all_rows(), before);
}

TEST_F(FloorCommands, EveryCommandNeedsASessionAndChangesNeedTheirPermission) {
  const auto hall = add_floor("Hall");
  add_table(1, hall, 1, 4);
  add_table(2, hall, 2, 4);
  struct Case {
    const char* command;
    std::string body;
    const char* waiter_answer;  // a user with table_management.assign only
  };
  const std::string manage = "ERR: Permission denied: table_management.manage";
  const std::vector<Case> cases = {
      {"create_floor", R"({"name":"Cellar","sortOrder":3})", manage.c_str()},
      {"rename_floor", R"({"id":1,"name":"Cellar"})", manage.c_str()},
      {"delete_floor", R"({"id":1})", manage.c_str()},
      {"create_floor_table", new_table_body(7, hall), manage.c_str()},
      {"delete_floor_table", R"({"id":2})", manage.c_str()},
      {"update_floor_table_details", R"({"id":1,"number":3,"name":"","capacity":2,"shape":"","color":""})",
       manage.c_str()},
      {"update_floor_table_capacity", R"({"id":1,"capacity":12})", manage.c_str()},
      {"update_floor_table_position", R"({"id":1,"x":0,"y":0,"width":1,"height":1,"rotation":0})", manage.c_str()},
      {"merge_floor_tables", R"({"primaryId":1,"secondaryIds":[2]})", manage.c_str()},
      {"unmerge_floor_table", R"({"tableId":1})", manage.c_str()},
      {"update_floor_table",
       R"({"id":1,"status":"occupied","currentOrderId":"","currentGuests":2,"seatedAt":"","serverId":0,)"
       R"("serverName":"","mergedWith":"[]","notes":""})",
       "null"},
  };
  const auto before = all_rows();
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), "ERR: Authentication required") << c.command;
  for (const auto* list : {"get_all_floors", "get_all_tables"})
    EXPECT_EQ(call_text(list), "ERR: Authentication required") << list;
  EXPECT_EQ(call_text("get_floor_tables", R"({"floorId":1})"), "ERR: Authentication required");
  EXPECT_EQ(all_rows(), before);

  sign_in("Rania", "waiter");
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), c.waiter_answer) << c.command;
  EXPECT_EQ(denied_rows(), static_cast<std::int64_t>(cases.size()) - 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floors"), 1);
  EXPECT_EQ(state_of(1), "occupied|4|[]|||2||0|");
  EXPECT_EQ(state_of(2), "available|4|[]|||0||0|");
  EXPECT_EQ(call_text("get_all_floors").rfind(R"([{"id":1,"name":"Hall")", 0), 0u);
  EXPECT_EQ(call_text("get_floor_tables", R"({"floorId":1})").rfind(R"([{"id":1,"number":1,)", 0), 0u);
}

TEST_F(FloorCommands, ArgumentsAreRequiredWithTheirTypesBeforeAnythingRuns) {
  sign_in("Samir", "admin");
  const auto hall = add_floor("Hall");
  struct Case {
    const char* command;
    std::string body;
    const char* refusal_start;
  };
  const std::vector<Case> cases = {
      {"create_floor", R"({"name":"Cellar"})", "ERR: invalid args `sortOrder` for command `create_floor`"},
      {"create_floor", R"({"name":null,"sortOrder":1})", "ERR: invalid args `name` for command `create_floor`"},
      {"create_floor", R"({"name":"Cellar","sortOrder":3000000000})",
       "ERR: invalid args `sortOrder` for command `create_floor`"},
      {"create_floor_table", R"({"number":1})", "ERR: invalid args `name` for command `create_floor_table`"},
      {"update_floor_table_position", R"({"id":1,"x":"3","y":0,"width":1,"height":1,"rotation":0})",
       "ERR: invalid args `x` for command `update_floor_table_position`"},
      {"update_floor_table", R"({"id":1,"status":"occupied"})",
       "ERR: invalid args `currentOrderId` for command `update_floor_table`"},
      {"merge_floor_tables", R"({"primaryId":1})", "ERR: invalid args `secondaryIds` for command `merge_floor_tables`"},
      {"merge_floor_tables", R"({"primaryId":1,"secondaryIds":[2.5]})",
       "ERR: invalid args `secondaryIds` for command `merge_floor_tables`"},
      {"get_floor_tables", R"({"floorId":null})", "ERR: invalid args `floorId` for command `get_floor_tables`"},
  };
  for (const auto& c : cases) {
    const auto answer = call_text(c.command, c.body);
    EXPECT_EQ(answer.rfind(c.refusal_start, 0), 0u) << c.command << ": " << answer;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floors"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM floor_tables"), 0);
  EXPECT_EQ(hall, 1);
}

TEST_F(FloorCommands, ListsReadStoredNullsAsDefaultsAndNonFiniteRealsAsNull) {
  sign_in("Samir", "admin");
  exec("INSERT INTO floors (id, name, background_image) VALUES (1, 'Old hall', NULL)");
  exec("INSERT INTO floor_tables (id, number, floor_id, x, merged_with, current_order_id, seated_at, server_name, "
       "color, notes) VALUES (1, 3, 1, 9e999, NULL, NULL, NULL, NULL, NULL, NULL)");
  EXPECT_EQ(call_text("get_all_floors"), R"([{"id":1,"name":"Old hall","sort_order":0,"background_image":""}])");
  EXPECT_EQ(call_text("get_all_tables"),
            R"([{"id":1,"number":3,"name":"","capacity":4,"shape":"square","status":"available","floor_id":1,)"
            R"("x":null,"y":10.0,"width":12.0,"height":12.0,"rotation":0.0,"merged_with":"[]",)"
            R"("current_order_id":"","current_guests":0,"seated_at":"","server_id":0,"server_name":"",)"
            R"("color":"","notes":""}])");

  // A value the record cannot hold still fails the list rather than being
  // passed on altered.
  exec("INSERT INTO floor_tables (id, number, floor_id) VALUES (2, 2147483648, 1)");
  EXPECT_EQ(call_text("get_floor_tables", R"({"floorId":1})"), "ERR: Integer 2147483648 out of range at index 1");
}

TEST_F(FloorCommands, ReleasingATableNumberFreesOnlyItsOccupiedTables) {
  const auto hall = add_floor("Hall");
  add_table(1, hall, 7, 4, "occupied");
  add_table(2, hall, 7, 4, "occupied");
  add_table(3, hall, 7, 4, "reserved");
  add_table(4, hall, 8, 4, "occupied");
  exec("UPDATE floor_tables SET current_order_id = 'R-1', current_guests = 3, seated_at = '12:00', server_id = 5, "
       "server_name = 'Lina', notes = 'window', merged_with = '[9]' WHERE id IN (1, 2, 3, 4)");
  {
    auto g = guard();
    auto tx = db::Transaction::immediate(*g);
    ASSERT_TRUE(tx);
    auto released = release_occupied_tables(*g, "7");
    ASSERT_TRUE(released) << released.error().message;
    EXPECT_EQ(*released, 2);
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(state_of(1), "cleaning|4|[9]|window||0||5|Lina");
  EXPECT_EQ(state_of(2), "cleaning|4|[9]|window||0||5|Lina");
  EXPECT_EQ(state_of(3), "reserved|4|[9]|window|R-1|3|12:00|5|Lina");
  EXPECT_EQ(state_of(4), "occupied|4|[9]|window|R-1|3|12:00|5|Lina");
}

}  // namespace
}  // namespace pos::restaurant
