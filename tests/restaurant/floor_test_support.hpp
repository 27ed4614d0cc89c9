// A store database with the floor commands registered, and floors and tables
// seeded by plain SQL.
#pragma once

#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant::test {

class FloorTest : public pos::test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_floor_commands(table);
    start(std::move(table));
  }

  std::int64_t add_floor(const std::string& name, int sort_order = 0) {
    exec("INSERT INTO floors (name, sort_order) VALUES ('" + name + "', " + std::to_string(sort_order) + ")");
    return scalar_int("SELECT MAX(id) FROM floors");
  }

  // A table with the given id and number; every other column at its default.
  void add_table(std::int64_t id, std::int64_t floor_id, int number, int capacity,
                 const std::string& status = "available") {
    exec("INSERT INTO floor_tables (id, number, capacity, floor_id, status) VALUES (" + std::to_string(id) + ", " +
         std::to_string(number) + ", " + std::to_string(capacity) + ", " + std::to_string(floor_id) + ", '" + status +
         "')");
  }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  // The merge and live columns of one table, "|"-separated:
  // status|capacity|merged_with|notes|order|guests|seated_at|server_id|server_name
  std::string state_of(std::int64_t id) {
    return scalar_text(
        "SELECT status || '|' || capacity || '|' || merged_with || '|' || notes || '|' || current_order_id || '|' || "
        "current_guests || '|' || seated_at || '|' || server_id || '|' || server_name FROM floor_tables WHERE id = " +
        std::to_string(id));
  }

  // Every table row, for checking that a failed call changed nothing.
  std::string all_rows() {
    return scalar_text(
        "SELECT COALESCE(group_concat(line, ';'), '') FROM (SELECT id || ':' || number || ':' || capacity || ':' || "
        "status || ':' || COALESCE(merged_with, 'NULL') || ':' || notes || ':' || current_order_id || ':' || current_guests || ':' || "
        "server_id || ':' || server_name || ':' || floor_id AS line FROM floor_tables ORDER BY id)");
  }
};

}  // namespace pos::restaurant::test
