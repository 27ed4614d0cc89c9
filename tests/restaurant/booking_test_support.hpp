// A store database with the reservation and wait-list commands registered,
// and a floor table to book.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/commands_test_support.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::test {

class BookingTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    restaurant::register_reservation_commands(table);
    start(std::move(table));
  }

  // A new floor table (on a new floor); answers its id.
  std::int64_t add_floor_table(int number = 1) {
    exec("INSERT INTO floors (name) VALUES ('Main')");
    exec("INSERT INTO floor_tables (number, floor_id) VALUES (" + std::to_string(number) +
         ", (SELECT MAX(id) FROM floors))");
    return scalar_int("SELECT MAX(id) FROM floor_tables");
  }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) { return row.get_text(0); });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  // The "id" of every element of a listing's answer, in answer order.
  std::vector<std::int64_t> listed_ids(const std::string& name, const std::string& body = "{}") {
    std::vector<std::int64_t> ids;
    auto answer = call(name, body);
    EXPECT_TRUE(answer.result && *answer.result) << text_of(answer);
    if (!answer.result || !*answer.result || !(*answer.result)->is_array()) return ids;
    for (const auto& item : (*answer.result)->as_array()) ids.push_back(item.get("id")->get_i64().value_or(-1));
    return ids;
  }

  // The body of db_create_reservation with every argument.
  static std::string booking(std::int64_t table_id, const std::string& name, const std::string& date,
                             const std::string& time, const std::string& utc = "",
                             const std::string& phone = "", const std::string& notes = "") {
    return R"({"tableId":)" + std::to_string(table_id) + R"(,"customerName":")" + name +
           R"(","customerPhone":")" + phone + R"(","partySize":4,"reservedDate":")" + date +
           R"(","reservedTime":")" + time + R"(","durationMinutes":90,"notes":")" + notes +
           R"(","reservedAtUtc":")" + utc + R"(","timezoneName":"Europe/Vienna"})";
  }
};

}  // namespace pos::test
