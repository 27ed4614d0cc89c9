#include <regex>

#include "staff/legacy_schedule_import.hpp"
#include "staff/schedule_test_support.hpp"

namespace pos::test {
namespace {

TEST(LegacyNameKey, TrimsUnicodeSpaceAndLowersOnlyAsciiLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"  ANNA \t", "anna"},
      {"Anna ", "anna"},
      {" \u00c9lodie ", "\u00c9lodie"},
      {"\u00c9LODIE", "\u00c9lodie"},
      {"\u00a0Bob\u3000", "bob"},
      {"Mar\u00cdA Jos\u00c9", "mar\u00cda jos\u00c9"},
      {"   ", ""},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(staff::legacy_name_key(name), key) << name;
}

class LegacyScheduleImport : public ScheduleTest {
 protected:
  std::string import(const std::string& public_id, const std::string& user_name, const std::string& date = "2025-03-14",
                     const std::string& start = "09:00") {
    std::string name;
    json::write_string(name, user_name);
    return call_text("import_legacy_schedule_shift",
                     fmt::format(R"({{"publicId":"{}","userName":{},"date":"{}","startTime":"{}","endTime":"17:00",)"
                                 R"("role":"cashier","notes":"from the old screen"}})",
                                 public_id, name, date, start));
  }
};

TEST_F(LegacyScheduleImport, AShiftGoesToTheOneAccountItsNameMatchesOrIsArchived) {
  sign_in("Boss", "manager");
  const auto elodie = add_user("\u00c9lodie", "cashier");
  const auto zoe = add_user("Zoe", "cashier", false);
  add_user("anna", "cashier");
  add_user("Anna ", "waiter");

  struct Case {
    std::string public_id;
    std::string user_name;
    std::string answer;
  };
  const Case cases[] = {
      {"p1", " ANNA ", R"({"public_id":"p1","status":"archived","user_id":null})"},
      {"p2", " \u00c9lodie ", fmt::format(R"({{"public_id":"p2","status":"imported","user_id":{}}})", elodie)},
      {"p3", "\u00e9lodie", R"({"public_id":"p3","status":"archived","user_id":null})"},
      // An inactive account still receives its shifts.
      {"p4", "ZOE", fmt::format(R"({{"public_id":"p4","status":"imported","user_id":{}}})", zoe)},
      {"p5", "  ", R"({"public_id":"p5","status":"archived","user_id":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(import(c.public_id, c.user_name), c.answer) << c.user_name;

  EXPECT_EQ(shift_rows(), fmt::format("p1|null|2025-03-14|09:00|17:00|1|scheduled\n"
                                      "p2|{}|2025-03-14|09:00|17:00|0|scheduled\n"
                                      "p3|null|2025-03-14|09:00|17:00|1|scheduled\n"
                                      "p4|{}|2025-03-14|09:00|17:00|0|scheduled\n"
                                      "p5|null|2025-03-14|09:00|17:00|1|scheduled\n",
                                      elodie, zoe));
  // The name is kept as it was given, and shown while nobody is assigned.
  EXPECT_EQ(text_of_sql("SELECT user_name_at_creation FROM schedule_shifts WHERE public_id = 'p1'"), " ANNA ");
  EXPECT_EQ(text_of_sql("SELECT user_name_at_creation FROM schedule_shifts WHERE public_id = 'p2'"),
            " \u00c9lodie ");

  EXPECT_EQ(text_of_sql("SELECT group_concat(details, ' ') FROM (SELECT details FROM audit_log "
                        "WHERE action = 'migration.schedule_row_unresolved' ORDER BY id)"),
            R"({"match_count":2,"public_id":"p1","user_name":" ANNA "} )"
            R"({"match_count":0,"public_id":"p3","user_name":"élodie"} )"
            R"({"match_count":0,"public_id":"p5","user_name":"  "})");
  EXPECT_EQ(text_of_sql("SELECT group_concat(DISTINCT user || ' ' || entity_type || ' ' || severity) FROM audit_log "
                        "WHERE action IN ('migration.schedule_row_unresolved', 'schedule_shift.created')"),
            "Boss schedule_shift medium");
  EXPECT_TRUE(std::regex_match(text_of_sql("SELECT entry_id FROM audit_log WHERE entity_id = 'p3' AND action = "
                                           "'migration.schedule_row_unresolved'"),
                               std::regex("audit-mig-1772359200250-[0-9]+")));
  EXPECT_EQ(audit_rows("schedule_shift.created"), 5);

  // A public id already taken over is skipped, whatever else the call says.
  EXPECT_EQ(import("p2", "Someone else", "2030-01-01"), R"({"public_id":"p2","status":"skipped","user_id":null})");
  EXPECT_EQ(import("p1", " ANNA "), R"({"public_id":"p1","status":"skipped","user_id":null})");
  EXPECT_EQ(audit_rows("schedule_shift.created"), 5);
  EXPECT_EQ(audit_rows("migration.schedule_row_unresolved"), 3);

  // A matched shift that repeats one already planned for that person stores nothing.
  EXPECT_EQ(import("p6", "Zoe"),
            "ERR: UNIQUE constraint failed: schedule_shifts.user_id, schedule_shifts.date, "
            "schedule_shifts.start_time, schedule_shifts.end_time");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM schedule_shifts"), 5);
}

TEST_F(LegacyScheduleImport, ArchivedShiftsAreListedUntilSomeoneIsAssigned) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  ASSERT_EQ(import("late", "Nobody", "2025-03-20"), R"({"public_id":"late","status":"archived","user_id":null})");
  ASSERT_EQ(import("early", "Nobody", "2025-03-01"), R"({"public_id":"early","status":"archived","user_id":null})");
  ASSERT_EQ(import("planned", "Anna"), fmt::format(R"({{"public_id":"planned","status":"imported","user_id":{}}})", anna));

  auto listed = json::parse_json_value_text(call_text("get_archived_schedule_shifts"));
  ASSERT_TRUE(listed && listed->is_array());
  ASSERT_EQ(listed->as_array().size(), 2u);
  EXPECT_EQ(listed->as_array()[0].get("public_id")->as_string(), "early");
  EXPECT_EQ(listed->as_array()[0].get("user_name")->as_string(), "Nobody");
  EXPECT_EQ(listed->as_array()[1].get("public_id")->as_string(), "late");

  ASSERT_EQ(call_text("set_schedule_shift_user", fmt::format(R"({{"publicId":"early","userId":{}}})", anna)), "null");
  listed = json::parse_json_value_text(call_text("get_archived_schedule_shifts"));
  ASSERT_TRUE(listed && listed->is_array());
  ASSERT_EQ(listed->as_array().size(), 1u);
  EXPECT_EQ(listed->as_array()[0].get("public_id")->as_string(), "late");
}

TEST_F(LegacyScheduleImport, ImportNeedsTheManageKeyAndTheListAViewOrManageKey) {
  add_user("Anna", "cashier");
  EXPECT_EQ(import("p1", "Anna"), "ERR: Authentication required");
  sign_in("Sam", "supervisor");
  EXPECT_EQ(import("p1", "Anna"), "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM schedule_shifts"), 0);
  // A holder of "accounts.view_others" alone may list the archived shifts.
  EXPECT_EQ(call_text("get_archived_schedule_shifts"), "[]");
  sign_in("Casey", "cashier");
  EXPECT_EQ(call_text("get_archived_schedule_shifts"), "ERR: Permission denied");
  EXPECT_EQ(denied_rows(), 2);
}

}  // namespace
}  // namespace pos::test
