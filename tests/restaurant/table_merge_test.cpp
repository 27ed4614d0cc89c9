// Merging floor tables into groups and splitting them again, through the
// command handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floor_test_support.hpp"

namespace pos::restaurant {
namespace {

class TableMerge : public test::FloorTest {
 protected:
  void SetUp() override {
    FloorTest::SetUp();
    sign_in("Samir", "manager");
    const auto hall = add_floor("Hall");
    const auto terrace = add_floor("Terrace");
    add_table(7, hall, 7, 4);
    add_table(8, hall, 8, 2);
    add_table(9, hall, 9, 6);
    add_table(10, terrace, 10, 3);
  }

  std::string merge(std::int64_t primary, const std::string& secondaries) {
    return call_text("merge_floor_tables",
                     R"({"primaryId":)" + std::to_string(primary) + R"(,"secondaryIds":)" + secondaries + "}");
  }
  std::string unmerge(std::int64_t table) {
    return call_text("unmerge_floor_table", R"({"tableId":)" + std::to_string(table) + "}");
  }
};

TEST_F(TableMerge, AGroupGrowsAndSplitsWithTheSeatsOfItsTables) {
  exec("UPDATE floor_tables SET status = 'occupied', current_order_id = 'R-1', current_guests = 5, server_id = 4, "
       "server_name = 'Lina', notes = 'birthday' WHERE id = 7");
  EXPECT_EQ(merge(7, "[8,9]"), "null");
  EXPECT_EQ(state_of(7), "occupied|12|[8,9]|birthday|R-1|5||4|Lina");
  EXPECT_EQ(state_of(8), "merged|2|[7]|Merged with Table 7||0||0|");
  EXPECT_EQ(state_of(9), "merged|6|[7]|Merged with Table 7||0||0|");

  // A table across the room, serving its own party, joins later; its order
  // and guests stay on it.
  exec("UPDATE floor_tables SET status = 'occupied', current_order_id = 'R-2', current_guests = 2 WHERE id = 10");
  EXPECT_EQ(merge(7, "[10]"), "null");
  EXPECT_EQ(state_of(7), "occupied|15|[8,9,10]|birthday|R-1|5||4|Lina");
  EXPECT_EQ(state_of(10), "merged|3|[7]|Merged with Table 7|R-2|2||0|");
  EXPECT_EQ(call_text("get_floor_tables", R"({"floorId":2})").find(R"("merged_with":"[7]")") != std::string::npos,
            true);

  // One secondary leaves: its present seats come off the primary.
  EXPECT_EQ(unmerge(9), "null");
  EXPECT_EQ(state_of(9), "available|6|[]|||0||0|");
  EXPECT_EQ(state_of(7), "occupied|9|[8,10]|birthday|R-1|5||4|Lina");

  // The whole group splits; the primary keeps its own service.
  exec("UPDATE floor_tables SET capacity = 5 WHERE id = 10");
  EXPECT_EQ(unmerge(7), "null");
  EXPECT_EQ(state_of(8), "available|2|[]|||0||0|");
  EXPECT_EQ(state_of(10), "available|5|[]|||0||0|");
  EXPECT_EQ(state_of(7), "occupied|2|[]|birthday|R-1|5||4|Lina");
}

TEST_F(TableMerge, ARefusedMergeWritesNothing) {
  EXPECT_EQ(merge(7, "[8]"), "null");
  const auto before = all_rows();
  struct Case {
    std::int64_t primary;
    const char* secondaries;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {7, "[9,7]", "ERR: Invalid parameter name: A table cannot be merged into itself"},
      {9, "[10,8]", "ERR: Invalid parameter name: Table 8 is already merged"},
      {7, "[9,404]", "ERR: Query returned no rows"},
      {404, "[9]", "ERR: Query returned no rows"},
  };
  for (const auto& c : cases) EXPECT_EQ(merge(c.primary, c.secondaries), c.answer) << c.secondaries;
  EXPECT_EQ(all_rows(), before);

  // Nothing to add: not even the primary is looked up.
  EXPECT_EQ(merge(404, "[]"), "null");
  EXPECT_EQ(all_rows(), before);
}

TEST_F(TableMerge, ATableCountsItsSeatsOnceInItsGroup) {
  EXPECT_EQ(merge(7, "[8,9,8]"), "null");
  EXPECT_EQ(state_of(7), "available|12|[8,9]|||0||0|");

  // Table 8 was set free by hand but is still listed: joining again adds
  // nothing, and splitting the group later takes its seats off once.
  exec("UPDATE floor_tables SET status = 'available' WHERE id = 8");
  EXPECT_EQ(merge(7, "[8]"), "null");
  EXPECT_EQ(state_of(7), "available|12|[8,9]|||0||0|");
  EXPECT_EQ(state_of(8), "merged|2|[7]|Merged with Table 7||0||0|");

  // A list written twice by hand still frees each table once.
  exec("UPDATE floor_tables SET merged_with = '[8,9,8]' WHERE id = 7");
  EXPECT_EQ(unmerge(7), "null");
  EXPECT_EQ(state_of(7), "available|4|[]|||0||0|");
}

TEST_F(TableMerge, SeatsNeverGoBelowZero) {
  EXPECT_EQ(merge(7, "[8,9]"), "null");
  EXPECT_EQ(call_text("update_floor_table_capacity", R"({"id":7,"capacity":3})"), "null");
  EXPECT_EQ(unmerge(9), "null");
  EXPECT_EQ(state_of(7), "available|0|[8]|||0||0|");

  EXPECT_EQ(merge(7, "[9,10]"), "null");
  EXPECT_EQ(state_of(7), "available|9|[8,9,10]|||0||0|");
  exec("UPDATE floor_tables SET capacity = 1 WHERE id = 7");
  EXPECT_EQ(unmerge(7), "null");
  EXPECT_EQ(state_of(7), "available|0|[]|||0||0|");

  // Negative seats of a table set by hand do not drive the sum below 0 either.
  exec("UPDATE floor_tables SET capacity = -20 WHERE id = 8");
  EXPECT_EQ(merge(7, "[8]"), "null");
  EXPECT_EQ(state_of(7), "available|0|[8]|||0||0|");

  exec("UPDATE floor_tables SET capacity = 2147483647 WHERE id = 9");
  EXPECT_EQ(merge(7, "[9,10]").rfind("ERR: Invalid parameter name: ", 0), 0u);
  EXPECT_EQ(state_of(7), "available|0|[8]|||0||0|");
}

TEST_F(TableMerge, UnmergingATableOutsideAnyGroupChangesNothing) {
  exec("UPDATE floor_tables SET status = 'merged', notes = 'odd' WHERE id = 8");
  exec("UPDATE floor_tables SET merged_with = 'not a list', current_guests = 2 WHERE id = 9");
  exec("UPDATE floor_tables SET merged_with = NULL WHERE id = 10");
  const auto before = all_rows();
  for (const std::int64_t id : {7, 8, 9}) EXPECT_EQ(unmerge(id), "null") << id;
  EXPECT_EQ(unmerge(10), "null");
  EXPECT_EQ(all_rows(), before);
  EXPECT_EQ(unmerge(404), "ERR: Query returned no rows");
}

TEST_F(TableMerge, AGroupNamingADeletedTableCannotBeSplitAndStaysWhole) {
  EXPECT_EQ(merge(7, "[8,9]"), "null");
  exec("UPDATE floor_tables SET merged_with = '[8,9,55]' WHERE id = 7");
  const auto before = all_rows();
  EXPECT_EQ(unmerge(7), "ERR: Query returned no rows");
  EXPECT_EQ(all_rows(), before);

  // A secondary whose primary is gone cannot leave either.
  exec("UPDATE floor_tables SET merged_with = '[56]' WHERE id = 9");
  const auto again = all_rows();
  EXPECT_EQ(unmerge(9), "ERR: Query returned no rows");
  EXPECT_EQ(all_rows(), again);
}

}  // namespace
}  // namespace pos::restaurant
