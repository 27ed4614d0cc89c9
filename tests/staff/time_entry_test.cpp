// The clock-event log.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "time_clock_test_support.hpp"

namespace pos::test {
namespace {

std::string entry_body(std::int64_t user, const std::string& type, const std::string& timestamp,
                       bool auto_clocked = false) {
  return fmt::format(
      R"({{"userId":{},"userName":"Typed","entryType":"{}","timestamp":"{}","notes":"n","location":"Back door","autoClocked":{}}})",
      user, type, timestamp, auto_clocked);
}

using TimeEntryTest = TimeClockTest;

TEST_F(TimeEntryTest, OwnEntriesTakeTheSessionsNameAndTheServersTime) {
  const auto me = sign_in("Amina", "cashier");
  const std::string id = call_text("add_time_entry", entry_body(me.id, "lunch_walk", "2020-01-01T00:00:00Z", true));
  EXPECT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM time_entries")));
  const auto last = json::parse_json_value_text(call_text("get_last_time_entry", id_body("userId", me.id)));
  ASSERT_TRUE(last && last->is_object());
  EXPECT_EQ(last->get("user_name")->as_string(), "Amina");
  EXPECT_EQ(last->get("entry_type")->as_string(), "lunch_walk");
  EXPECT_EQ(last->get("timestamp")->as_string(), kPinnedNowText);
  EXPECT_EQ(last->get("location")->as_string(), "Back door");
  EXPECT_TRUE(last->get("auto_clocked")->as_bool());
  EXPECT_TRUE(evaluated().empty());  // entries change no shift

  const auto other = add_user("Bilal", "cashier");
  EXPECT_EQ(call_text("add_time_entry", entry_body(other, "clock_in", "")),
            "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(call_text("get_last_time_entry", id_body("userId", other)), "ERR: Permission denied");
  EXPECT_EQ(call_text("get_time_entries", R"({"userId":)" + std::to_string(other) + R"(,"limit":5})"),
            "ERR: Permission denied");
}

TEST_F(TimeEntryTest, ManagersRecordForOthersAtTheirOwnCheckedTime) {
  const auto other = add_user("Bilal", "cashier", /*active=*/false);
  sign_in("Malik", "manager");
  const std::pair<const char*, const char*> cases[] = {
      {"2026-03-01T06:00:00-02:00", "2026-03-01T08:00:00+00:00"},
      {"2026-03-01T07:00:00Z", "2026-03-01T07:00:00+00:00"},
      {"2026-03-01T09:00:00Z", "2026-03-01T09:00:00+00:00"},
      {"2026-03-02T00:00:00Z", nullptr},
      {"08:00", nullptr},
  };
  for (const auto& [sent, stored] : cases) {
    const std::string answer = call_text("add_time_entry", entry_body(other, "clock_in", sent));
    if (stored == nullptr) {
      EXPECT_EQ(answer, "ERR: invalid_clock_time") << sent;
      continue;
    }
    EXPECT_EQ(text_of_query("SELECT timestamp || ' ' || user_name FROM time_entries WHERE id = " + answer),
              std::string(stored) + " Bilal");
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM time_entries"), 3);

  auto timestamps = [&](int limit) {
    const auto list = json::parse_json_value_text(call_text(
        "get_time_entries", R"({"userId":)" + std::to_string(other) + R"(,"limit":)" + std::to_string(limit) + "}"));
    std::vector<std::string> out;
    for (const auto& e : list->as_array()) out.push_back(e.get("timestamp")->as_string());
    return out;
  };
  EXPECT_EQ(timestamps(-1), (std::vector<std::string>{"2026-03-01T09:00:00+00:00", "2026-03-01T08:00:00+00:00",
                                                      "2026-03-01T07:00:00+00:00"}));
  EXPECT_EQ(timestamps(1), std::vector<std::string>{"2026-03-01T09:00:00+00:00"});
  EXPECT_EQ(timestamps(0), std::vector<std::string>{});

  EXPECT_EQ(call_text("add_time_entry", entry_body(515151, "clock_in", "2026-03-01T07:00:00Z")),
            "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(call_text("get_last_time_entry", id_body("userId", 515151)), "null");
}

TEST_F(TimeEntryTest, NullNotesAndLocationOfOlderRowsReadAsTheirDefaults) {
  const auto me = sign_in("Amina", "cashier");
  exec("INSERT INTO time_entries (user_id, user_name, entry_type, timestamp, notes, location) VALUES (" +
       std::to_string(me.id) + ", 'Amina', 'clock_in', 't', NULL, NULL)");
  const auto last = json::parse_json_value_text(call_text("get_last_time_entry", id_body("userId", me.id)));
  ASSERT_TRUE(last && last->is_object());
  EXPECT_EQ(last->get("notes")->as_string(), "");
  EXPECT_EQ(last->get("location")->as_string(), "POS Terminal");
  EXPECT_FALSE(last->get("auto_clocked")->as_bool());
}

}  // namespace
}  // namespace pos::test
