#include <regex>

#include "staff/schedule_test_support.hpp"

namespace pos::test {
namespace {

class ScheduleShiftCommands : public ScheduleTest {
 protected:
  // The public ids of a JSON array answer, joined by blanks.
  static std::string public_ids(const std::string& answer) {
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || !parsed->is_array()) return "not an array: " + answer;
    std::string out;
    for (const auto& shift : parsed->as_array()) {
      if (!out.empty()) out += ' ';
      out += shift.get("public_id")->as_string();
    }
    return out;
  }

  std::string add_body(std::int64_t user_id, const std::string& date, const std::string& start,
                       const std::string& end, const std::string& user_name = "Someone") {
    return fmt::format(
        R"({{"userId":{},"userName":"{}","date":"{}","startTime":"{}","endTime":"{}","role":"cashier","notes":""}})",
        user_id, user_name, date, start, end);
  }

  std::int64_t shift_count() { return scalar_int("SELECT COUNT(*) FROM schedule_shifts"); }
};

TEST_F(ScheduleShiftCommands, AddAnswersTheStoredShiftUnderTheCurrentNameAndAuditsIt) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto answer = call_text(
      "add_schedule_shift",
      fmt::format(R"({{"userId":{},"userName":"Anna B.","date":"2025-03-14","startTime":"09:00","endTime":"17:00",)"
                  R"("role":"cashier","notes":"till 2"}})",
                  anna));
  auto parsed = json::parse_json_value_text(answer);
  ASSERT_TRUE(parsed && parsed->is_object()) << answer;
  const auto& shift = *parsed;
  const std::string public_id = shift.get("public_id")->as_string();
  EXPECT_TRUE(std::regex_match(public_id, std::regex("sch_1772359200250_[0-9]+"))) << public_id;
  EXPECT_EQ(shift.get("user_id")->get_i64(), anna);
  // The name shown is the account's; the one handed in is kept beside it.
  EXPECT_EQ(shift.get("user_name")->as_string(), "Anna");
  EXPECT_EQ(shift.get("user_name_at_creation")->as_string(), "Anna B.");
  EXPECT_EQ(shift.get("status")->as_string(), "scheduled");
  EXPECT_EQ(shift.get("archived")->as_bool(), false);
  EXPECT_EQ(shift.get("notes")->as_string(), "till 2");
  const auto id = *shift.get("id")->get_i64();

  EXPECT_EQ(text_of_sql("SELECT user || ' ' || entity_type || ' ' || entity_id || ' ' || severity FROM audit_log "
                        "WHERE action = 'schedule_shift.created'"),
            fmt::format("Boss schedule_shift {} medium", id));
  EXPECT_EQ(text_of_sql("SELECT details FROM audit_log WHERE action = 'schedule_shift.created'"),
            fmt::format("Created schedule shift for user {} on 2025-03-14 09:00-17:00", anna));
  EXPECT_EQ(text_of_sql("SELECT old_value FROM audit_log WHERE action = 'schedule_shift.created'"), "<null>");
  EXPECT_EQ(text_of_sql("SELECT new_value FROM audit_log WHERE action = 'schedule_shift.created'"),
            fmt::format(R"({{"archived":false,"date":"2025-03-14","end_time":"17:00","id":{},"public_id":"{}",)"
                        R"("role":"cashier","start_time":"09:00","user_id":{},"user_name":"Anna B."}})",
                        id, public_id, anna));
}

TEST_F(ScheduleShiftCommands, AddRefusesUnknownPeopleAndRepeatedPlannedShiftsAndStoresNothing) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  ASSERT_NE(call_text("add_schedule_shift", add_body(anna, "2025-03-14", "09:00", "17:00")).substr(0, 4), "ERR:");

  struct Case {
    std::string body;
    std::string answer;
  };
  const Case refused[] = {
      {add_body(999, "2025-03-14", "09:00", "17:00"), "ERR: add_schedule_shift: user_id 999 does not exist"},
      {add_body(anna, "2025-03-14", "09:00", "17:00"),
       "ERR: UNIQUE constraint failed: schedule_shifts.user_id, schedule_shifts.date, schedule_shifts.start_time, "
       "schedule_shifts.end_time"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(call_text("add_schedule_shift", c.body), c.answer);
    EXPECT_EQ(shift_count(), 1);
    EXPECT_EQ(audit_rows("schedule_shift.created"), 1);
  }
  // Overlapping without being equal, or the same times for someone else, is allowed.
  EXPECT_NE(call_text("add_schedule_shift", add_body(anna, "2025-03-14", "09:00", "18:00")).substr(0, 4), "ERR:");
  EXPECT_NE(call_text("add_schedule_shift", add_body(bob, "2025-03-14", "09:00", "17:00")).substr(0, 4), "ERR:");
  EXPECT_EQ(shift_count(), 3);
}

TEST_F(ScheduleShiftCommands, AFailedAuditWriteRollsEveryChangeBack) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  seed_shift("sch_a", anna, "2025-03-14", "09:00", "17:00");
  seed_shift("sch_old", std::nullopt, "2025-03-10", "09:00", "17:00", true);
  refuse_audit_rows("schedule_shift.%");
  const auto before = shift_rows();

  const std::pair<std::string, std::string> calls[] = {
      {"add_schedule_shift", add_body(bob, "2025-03-15", "09:00", "17:00")},
      {"update_schedule_shift", R"({"publicId":"sch_a","status":"cancelled","startTime":"10:00"})"},
      {"delete_schedule_shift", R"({"publicId":"sch_a"})"},
      {"set_schedule_shift_user", fmt::format(R"({{"publicId":"sch_old","userId":{}}})", bob)},
  };
  for (const auto& [command, body] : calls) {
    EXPECT_EQ(call_text(command, body), "ERR: audit refused") << command;
    EXPECT_EQ(shift_rows(), before) << command;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'schedule_shift.%'"), 0);
}

TEST_F(ScheduleShiftCommands, UpdateKeepsWhatIsNotGivenAndAuditsBothSides) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  const auto id = seed_shift("sch_a", anna, "2025-03-14", "09:00", "17:00");
  seed_shift("sch_old", std::nullopt, "2025-03-10", "08:00", "12:00", true, "Old");

  // Only the public id: the row is rewritten unchanged, and still audited.
  EXPECT_EQ(call_text("update_schedule_shift", R"({"publicId":"sch_a","userId":null})"), "null");
  const auto same = fmt::format(
      R"({{"date":"2025-03-14","end_time":"17:00","notes":"","role":"","start_time":"09:00","status":"scheduled","user_id":{}}})",
      anna);
  EXPECT_EQ(text_of_sql("SELECT old_value FROM audit_log WHERE action = 'schedule_shift.updated'"), same);
  EXPECT_EQ(text_of_sql("SELECT new_value FROM audit_log WHERE action = 'schedule_shift.updated'"), same);
  EXPECT_EQ(text_of_sql("SELECT entity_id || ' ' || details FROM audit_log WHERE action = 'schedule_shift.updated'"),
            fmt::format("{} Updated schedule shift 'sch_a'", id));

  // A cancelled shift stays in the plan's list.
  EXPECT_EQ(call_text("update_schedule_shift",
                      fmt::format(R"({{"publicId":"sch_a","userId":{},"status":"cancelled","notes":"sick"}})", bob)),
            "null");
  EXPECT_EQ(text_of_sql("SELECT new_value FROM audit_log WHERE action = 'schedule_shift.updated' ORDER BY id DESC"),
            fmt::format(R"({{"date":"2025-03-14","end_time":"17:00","notes":"sick","role":"","start_time":"09:00",)"
                        R"("status":"cancelled","user_id":{}}})",
                        bob));
  EXPECT_EQ(public_ids(call_text("get_schedule_shifts", R"({"startDate":"2025-03-14"})")), "sch_a");

  // Giving an archived row a person here leaves it archived.
  EXPECT_EQ(call_text("update_schedule_shift", fmt::format(R"({{"publicId":"sch_old","userId":{}}})", anna)), "null");
  EXPECT_EQ(scalar_int("SELECT archived FROM schedule_shifts WHERE public_id = 'sch_old'"), 1);

  // The shift is looked up before the person.
  EXPECT_EQ(call_text("update_schedule_shift", R"({"publicId":"nope","userId":999})"),
            "ERR: update_schedule_shift: shift 'nope' not found");
  EXPECT_EQ(call_text("update_schedule_shift", R"({"publicId":"sch_a","userId":999})"),
            "ERR: update_schedule_shift: user_id 999 does not exist");
  EXPECT_EQ(audit_rows("schedule_shift.updated"), 3);
}

TEST_F(ScheduleShiftCommands, DeleteRemovesTheShiftKeepsWhatPointedAtItAndRefusesAnUnknownId) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  const auto id = seed_shift("sch_a", anna, "2025-03-14", "09:00", "17:00");
  exec(fmt::format("INSERT INTO staff_requests (kind, requester_id, start_at, end_at, schedule_shift_id, "
                   "target_user_id) VALUES ('cover', {}, '2025-03-14T09:00:00Z', '2025-03-14T17:00:00Z', {}, {})",
                   anna, id, bob));

  EXPECT_EQ(call_text("delete_schedule_shift", R"({"publicId":"sch_a"})"), "null");
  EXPECT_EQ(shift_rows(), "");
  EXPECT_EQ(text_of_sql("SELECT schedule_shift_id FROM staff_requests"), "<null>");
  EXPECT_EQ(text_of_sql("SELECT entity_id || ' ' || details || ' ' || old_value || ' ' || "
                        "COALESCE(new_value, 'none') FROM audit_log WHERE action = 'schedule_shift.deleted'"),
            fmt::format(R"({0} Deleted schedule shift 'sch_a' {{"date":"2025-03-14","end_time":"17:00","id":{0},)"
                        R"("role":"","start_time":"09:00","user_id":{1}}} none)",
                        id, anna));

  EXPECT_EQ(call_text("delete_schedule_shift", R"({"publicId":"sch_a"})"),
            "ERR: delete_schedule_shift: shift 'sch_a' not found");
  EXPECT_EQ(audit_rows("schedule_shift.deleted"), 1);
}

TEST_F(ScheduleShiftCommands, AssigningAPersonMakesTheShiftPlanned) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  seed_shift("sch_old", std::nullopt, "2025-03-10", "09:00", "17:00", true, "anna?");
  seed_shift("sch_b", bob, "2025-03-11", "09:00", "17:00");
  seed_shift("sch_a", anna, "2025-03-11", "09:00", "17:00");

  EXPECT_EQ(call_text("set_schedule_shift_user", fmt::format(R"({{"publicId":"sch_old","userId":{}}})", anna)), "null");
  EXPECT_EQ(text_of_sql("SELECT user_id || ' ' || archived FROM schedule_shifts WHERE public_id = 'sch_old'"),
            fmt::format("{} 0", anna));
  EXPECT_EQ(text_of_sql("SELECT entity_id || ' ' || details || ' ' || old_value || ' ' || new_value FROM audit_log "
                        "WHERE action = 'schedule_shift.resolved'"),
            fmt::format(R"(sch_old Resolved schedule shift 'sch_old' to user {0} {{"archived":true,"user_id":null}} )"
                        R"({{"archived":false,"user_id":{0}}})",
                        anna));

  // Bob already works those hours that day: the unique index refuses, both rows stay.
  const auto before = shift_rows();
  EXPECT_EQ(call_text("set_schedule_shift_user", fmt::format(R"({{"publicId":"sch_a","userId":{}}})", bob)),
            "ERR: UNIQUE constraint failed: schedule_shifts.user_id, schedule_shifts.date, "
            "schedule_shifts.start_time, schedule_shifts.end_time");
  EXPECT_EQ(shift_rows(), before);

  // A shift that already had a person: the old value still says archived.
  EXPECT_EQ(call_text("set_schedule_shift_user", fmt::format(R"({{"publicId":"sch_old","userId":{}}})", bob)), "null");
  EXPECT_EQ(text_of_sql("SELECT old_value FROM audit_log WHERE action = 'schedule_shift.resolved' ORDER BY id DESC"),
            fmt::format(R"({{"archived":true,"user_id":{}}})", anna));

  // The person is checked before the shift.
  EXPECT_EQ(call_text("set_schedule_shift_user", R"({"publicId":"nope","userId":999})"),
            "ERR: set_schedule_shift_user: user 999 does not exist");
  EXPECT_EQ(call_text("set_schedule_shift_user", fmt::format(R"({{"publicId":"nope","userId":{}}})", bob)),
            "ERR: set_schedule_shift_user: shift 'nope' not found");
  EXPECT_EQ(audit_rows("schedule_shift.resolved"), 2);
}

TEST_F(ScheduleShiftCommands, ListFiltersByDatePersonAndArchiveAndShowsTheNameThatStillAnswers) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  seed_shift("s1", anna, "2025-03-14", "12:00", "16:00", false, "Anna");
  seed_shift("s2", anna, "2025-03-14", "09:00", "12:00", false, "Anna");
  seed_shift("s3", bob, "2025-03-14", "09:00", "17:00", false, "Bob then");
  seed_shift("s4", std::nullopt, "2025-03-15", "09:00", "17:00", false, "Ghost");
  seed_shift("s5", std::nullopt, "2025-03-13", "09:00", "17:00", true, "Archie");
  seed_shift("s6", anna, "2025-03-16", "09:00", "17:00", false, "Anna");

  EXPECT_EQ(public_ids(call_text("get_schedule_shifts", R"({"startDate":"2025-03-14","endDate":"2025-03-14"})")),
            "s2 s3 s1");
  EXPECT_EQ(public_ids(call_text("get_schedule_shifts", R"({"includeArchived":null})")), "s2 s3 s1 s4 s6");
  EXPECT_EQ(public_ids(call_text("get_schedule_shifts", R"({"includeArchived":true})")), "s5 s2 s3 s1 s4 s6");
  // A row without a creation time does not blank the list.
  exec("UPDATE schedule_shifts SET created_at = NULL WHERE public_id = 's6'");
  const auto annas = call_text("get_schedule_shifts", fmt::format(R"({{"userId":{}}})", anna));
  EXPECT_EQ(public_ids(annas), "s2 s1 s6");
  EXPECT_NE(annas.find(R"("created_at":"","date":"2025-03-16")"), std::string::npos) << annas;
  EXPECT_EQ(public_ids(call_text("get_schedule_shifts", R"({"startDate":"2025-03-16","endDate":"2025-03-14"})")), "");

  exec(fmt::format("UPDATE users SET name = 'Anna K.' WHERE id = {}", anna));
  exec(fmt::format("DELETE FROM users WHERE id = {}", bob));
  auto listed = json::parse_json_value_text(
      call_text("get_schedule_shifts", R"({"startDate":"2025-03-14","endDate":"2025-03-14"})"));
  ASSERT_TRUE(listed && listed->is_array());
  const auto& shifts = listed->as_array();
  ASSERT_EQ(shifts.size(), 3u);
  EXPECT_EQ(shifts[0].get("user_name")->as_string(), "Anna K.");
  EXPECT_EQ(shifts[0].get("user_name_at_creation")->as_string(), "Anna");
  EXPECT_TRUE(shifts[1].get("user_id")->is_null());
  EXPECT_EQ(shifts[1].get("user_name")->as_string(), "Bob then");
}

TEST_F(ScheduleShiftCommands, EveryoneReadsHisOwnPlanButOthersNeedAViewKey) {
  const auto other = add_user("Other", "cashier");
  const auto me = sign_in("Casey", "cashier");
  seed_shift("mine", me.id, "2025-03-14", "09:00", "17:00");
  seed_shift("mine_old", me.id, "2025-03-01", "09:00", "17:00", true);
  seed_shift("theirs", other, "2025-03-14", "09:00", "17:00");

  EXPECT_EQ(public_ids(call_text("get_schedule_shifts", fmt::format(R"({{"userId":{},"includeArchived":true}})", me.id))),
            "mine_old mine");
  EXPECT_EQ(call_text("get_schedule_shifts", "{}"), "ERR: Permission denied");
  EXPECT_EQ(call_text("get_schedule_shifts", fmt::format(R"({{"userId":{}}})", other)), "ERR: Permission denied");
  EXPECT_EQ(denied_rows(), 2);

  sign_in("Sam", "supervisor");
  EXPECT_EQ(public_ids(call_text("get_schedule_shifts", "{}")), "mine theirs");
}

TEST_F(ScheduleShiftCommands, ChangesNeedTheManageKey) {
  const auto anna = add_user("Anna", "cashier");
  seed_shift("sch_a", anna, "2025-03-14", "09:00", "17:00");
  const auto before = shift_rows();
  const std::pair<std::string, std::string> calls[] = {
      {"add_schedule_shift", add_body(anna, "2025-03-15", "09:00", "17:00")},
      {"update_schedule_shift", R"({"publicId":"sch_a","status":"cancelled"})"},
      {"delete_schedule_shift", R"({"publicId":"sch_a"})"},
      {"set_schedule_shift_user", fmt::format(R"({{"publicId":"sch_a","userId":{}}})", anna)},
  };
  for (const auto& [command, body] : calls) EXPECT_EQ(call_text(command, body), "ERR: Authentication required");
  sign_in("Sam", "supervisor");
  for (const auto& [command, body] : calls)
    EXPECT_EQ(call_text(command, body), "ERR: Permission denied: time_clock.manage") << command;
  EXPECT_EQ(shift_rows(), before);
  EXPECT_EQ(denied_rows(), 4);
}

}  // namespace
}  // namespace pos::test
