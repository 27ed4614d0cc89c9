#include <regex>

#include "staff/schedule_test_support.hpp"

namespace pos::test {
namespace {

class TemplateCommands : public ScheduleTest {
 protected:
  static std::string entry(int day, std::int64_t user, const std::string& start = "09:00",
                           const std::string& end = "17:00") {
    return fmt::format(
        R"({{"day_of_week":{},"start_time":"{}","end_time":"{}","user_id":{},"role":"cashier","notes":"n{}"}})", day,
        start, end, user, day);
  }

  // The `templateJson` argument (a JSON string holding the template text).
  static std::string save_body(const std::string& name, const std::string& entries) {
    const auto text = fmt::format(R"({{"name":"{}","shifts":[{}]}})", name, entries);
    std::string quoted;
    json::write_string(quoted, text);
    return R"({"templateJson":)" + quoted + "}";
  }

  // Saves and answers the new public id.
  std::string save(const std::string& name, const std::string& entries) {
    const auto answer = call_text("save_schedule_template", save_body(name, entries));
    auto parsed = json::parse_json_value_text(answer);
    EXPECT_TRUE(parsed && parsed->get("public_id")) << answer;
    return parsed && parsed->get("public_id") ? parsed->get("public_id")->as_string() : "";
  }

  std::string apply(const std::string& public_id, const std::string& week_start) {
    return call_text("apply_schedule_template",
                     fmt::format(R"({{"publicId":"{}","weekStartIso":"{}"}})", public_id, week_start));
  }
};

TEST_F(TemplateCommands, SaveStoresTheCompactTextAndAuditsIt) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto answer = call_text(
      "save_schedule_template",
      save_body("Week A", fmt::format(
                              R"({{"notes":"","role":"cashier","color":"red","user_id":{},"end_time":"17:00",)"
                              R"("start_time":"09:00","day_of_week":0}})",
                              anna)));
  auto parsed = json::parse_json_value_text(answer);
  ASSERT_TRUE(parsed && parsed->is_object()) << answer;
  const auto public_id = parsed->get("public_id")->as_string();
  EXPECT_TRUE(std::regex_match(public_id, std::regex("tpl_1772359200250_[0-9a-f]{8}"))) << public_id;
  EXPECT_EQ(answer, fmt::format(R"({{"name":"Week A","public_id":"{}","shift_count":1}})", public_id));
  // The key the reader skipped is gone; keys stand in the written order.
  EXPECT_EQ(text_of_sql("SELECT name || ' ' || shifts_json FROM schedule_templates"),
            fmt::format(R"(Week A {{"name":"Week A","shifts":[{{"day_of_week":0,"start_time":"09:00",)"
                        R"("end_time":"17:00","user_id":{},"role":"cashier","notes":""}}]}})",
                        anna));
  EXPECT_EQ(text_of_sql("SELECT user || ' ' || entity_type || ' ' || entity_id || ' ' || severity || ' ' || details "
                        "FROM audit_log WHERE action = 'schedule_template.saved'"),
            fmt::format(R"(Boss schedule_template {0} medium {{"name":"Week A","public_id":"{0}","shift_count":1}})",
                        public_id));
  EXPECT_TRUE(std::regex_match(
      text_of_sql("SELECT entry_id FROM audit_log WHERE action = 'schedule_template.saved'"),
      std::regex("audit-tpl-saved-1772359200250-[0-9a-f]{8}")));

  // Blanks around a name are kept.
  const std::string padded = " " + std::string(198, 'w') + " ";
  const auto padded_id = save(padded, "");
  EXPECT_EQ(text_of_sql("SELECT name FROM schedule_templates WHERE public_id = '" + padded_id + "'"), padded);
}

TEST_F(TemplateCommands, SaveRefusesBrokenTemplatesAndUnknownPeopleAlike) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto gone = add_user("Gone", "cashier", false);
  const std::string refused[] = {
      save_body("Week A", entry(7, anna)),
      save_body("  ", entry(0, anna)),
      save_body("Week A", entry(0, anna, "24:00")),
      save_body("Week A", entry(0, 4242)),
      R"({"templateJson":"not json"})",
  };
  for (const auto& body : refused) EXPECT_EQ(call_text("save_schedule_template", body), "ERR: invalid_template") << body;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM schedule_templates"), 0);
  EXPECT_EQ(audit_rows("schedule_template.saved"), 0);
  // An inactive account may be planned.
  EXPECT_FALSE(save("Week B", entry(0, gone)).empty());
}

TEST_F(TemplateCommands, ApplyCreatesDatedShiftsAcrossTheYearEndAndSkipsThoseAlreadyPlanned) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  // Entry 2 repeats entry 0: it is skipped, the rest still go in.
  const auto public_id = save("Holidays", entry(0, anna) + "," + entry(6, bob, "22:00", "06:00") + "," + entry(0, anna));
  exec(fmt::format("UPDATE users SET name = 'Bobby' WHERE id = {}", bob));

  EXPECT_EQ(apply(public_id, "2025-12-29"), R"({"inserted":2,"template_shift_count":3})");
  {
    auto g = guard();
    std::string rows;
    auto done = db::for_each_row(
        *g,
        "SELECT public_id, user_id, user_name_at_creation, date, start_time, end_time, role, notes, archived "
        "FROM schedule_shifts ORDER BY id",
        {}, [&](const db::Row& row) -> Result<void> {
          const auto id = TRY(row.get_text(0));
          EXPECT_TRUE(std::regex_match(id, std::regex("sch_1772359200250_[0-9a-f]{8}"))) << id;
          rows += fmt::format("{} {} {} {}-{} {} {} {}\n", TRY(row.get_int64(1)), TRY(row.get_text(2)),
                              TRY(row.get_text(3)), TRY(row.get_text(4)), TRY(row.get_text(5)), TRY(row.get_text(6)),
                              TRY(row.get_text(7)), TRY(row.get_int64(8)));
          return {};
        });
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(rows, fmt::format("{} Anna 2025-12-29 09:00-17:00 cashier n0 0\n"
                                "{} Bobby 2026-01-04 22:00-06:00 cashier n6 0\n",
                                anna, bob));
  }
  EXPECT_EQ(text_of_sql("SELECT COUNT(*) || ' ' || MIN(user) FROM audit_log WHERE action = 'schedule_shift.created'"),
            "2 Boss");
  EXPECT_EQ(text_of_sql("SELECT entity_id || ' ' || details FROM audit_log WHERE action = 'schedule_template.applied'"),
            fmt::format(R"({0} {{"public_id":"{0}","shifts_in_template":3,"shifts_inserted":2,)"
                        R"("week_start_iso":"2025-12-29"}})",
                        public_id));

  // The same week again adds nothing and is still audited.
  EXPECT_EQ(apply(public_id, "2025-12-29"), R"({"inserted":0,"template_shift_count":3})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM schedule_shifts"), 2);
  EXPECT_EQ(audit_rows("schedule_template.applied"), 2);
  // Another week is a new set of shifts.
  EXPECT_EQ(apply(public_id, "2026-01-05"), R"({"inserted":2,"template_shift_count":3})");
}

TEST_F(TemplateCommands, ApplyRefusalsInsertNothing) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  const auto public_id = save("Week A", entry(0, anna) + "," + entry(1, bob));
  const auto empty_id = save("Empty", "");
  exec("INSERT INTO schedule_templates (public_id, name) VALUES ('tpl_default', 'Bare')");
  exec(R"(INSERT INTO schedule_templates (public_id, name, shifts_json) VALUES ('tpl_blank', 'Blank', '{"name":" ","shifts":[]}'))");

  struct Case {
    std::string public_id;
    std::string week_start;
    std::string answer;
  };
  const Case refused[] = {
      {"tpl_nope", "2025-03-10", "ERR: schedule_template_not_found"},
      {public_id, "2025-02-30", "ERR: invalid_template"},
      {public_id, "monday", "ERR: invalid_template"},
      {"tpl_blank", "2025-03-10", "ERR: stored_template_parse_failed: template name is empty"},
  };
  for (const auto& c : refused) EXPECT_EQ(apply(c.public_id, c.week_start), c.answer) << c.public_id;
  const auto bare = apply("tpl_default", "2025-03-10");
  EXPECT_EQ(bare.rfind("ERR: stored_template_parse_failed: malformed_json: ", 0), 0u) << bare;

  // A person deleted since the save: the whole application is refused.
  exec(fmt::format("DELETE FROM users WHERE id = {}", bob));
  EXPECT_EQ(apply(public_id, "2025-03-10"), "ERR: invalid_template");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM schedule_shifts"), 0);
  EXPECT_EQ(audit_rows("schedule_template.applied"), 0);

  // An empty template applies to nothing and is still audited.
  EXPECT_EQ(apply(empty_id, "2025-03-10"), R"({"inserted":0,"template_shift_count":0})");
  EXPECT_EQ(audit_rows("schedule_template.applied"), 1);
}

TEST_F(TemplateCommands, ListShowsNewestFirstAndDeleteLeavesTheShiftsItMade) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  const auto first = save("First", entry(0, anna));
  save("Second", "");
  exec("UPDATE schedule_templates SET created_at = '2025-01-01 08:00:00' WHERE name = 'First'");
  exec("INSERT INTO schedule_templates (public_id, name, shifts_json, created_at) VALUES "
       "('tpl_same', 'Same second', '[]', (SELECT created_at FROM schedule_templates WHERE name = 'Second'))");
  exec("INSERT INTO schedule_templates (public_id, name, shifts_json, created_at) VALUES "
       "('tpl_undated', 'Undated', '[]', NULL)");

  auto listed = json::parse_json_value_text(call_text("list_schedule_templates"));
  ASSERT_TRUE(listed && listed->is_array());
  std::vector<std::string> names;
  for (const auto& row : listed->as_array()) names.push_back(row.get("name")->as_string());
  EXPECT_EQ(names, (std::vector<std::string>{"Same second", "Second", "First", "Undated"}));
  const auto& oldest = listed->as_array()[2];
  EXPECT_EQ(oldest.get("public_id")->as_string(), first);
  EXPECT_TRUE(oldest.get("shifts_json")->is_string());
  EXPECT_EQ(oldest.get("created_at")->as_string(), "2025-01-01 08:00:00");
  EXPECT_EQ(listed->as_array()[3].get("created_at")->as_string(), "");

  ASSERT_EQ(apply(first, "2025-03-10"), R"({"inserted":1,"template_shift_count":1})");
  EXPECT_EQ(call_text("delete_schedule_template", R"({"publicId":")" + first + R"("})"), R"({"removed":1})");
  EXPECT_EQ(text_of_sql("SELECT details FROM audit_log WHERE action = 'schedule_template.deleted'"),
            "Deleted schedule template '" + first + "'");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM schedule_shifts"), 1);
  EXPECT_EQ(call_text("delete_schedule_template", R"({"publicId":")" + first + R"("})"), R"({"removed":0})");
  EXPECT_EQ(audit_rows("schedule_template.deleted"), 1);
}

TEST_F(TemplateCommands, AFailedAuditWriteNeverChangesTheAnswer) {
  sign_in("Boss", "manager");
  const auto anna = add_user("Anna", "cashier");
  refuse_audit_rows("schedule_template.%");
  const auto public_id = save("Week A", entry(0, anna));
  ASSERT_FALSE(public_id.empty());
  EXPECT_EQ(apply(public_id, "2025-03-10"), R"({"inserted":1,"template_shift_count":1})");
  EXPECT_EQ(call_text("delete_schedule_template", R"({"publicId":")" + public_id + R"("})"), R"({"removed":1})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'schedule_template.%'"), 0);
}

TEST_F(TemplateCommands, AllFourNeedTheManageKey) {
  const auto anna = add_user("Anna", "cashier");
  sign_in("Sam", "supervisor");
  const std::pair<std::string, std::string> calls[] = {
      {"save_schedule_template", save_body("Week A", entry(0, anna))},
      {"list_schedule_templates", "{}"},
      {"delete_schedule_template", R"({"publicId":"tpl_x"})"},
      {"apply_schedule_template", R"({"publicId":"tpl_x","weekStartIso":"2025-03-10"})"},
  };
  for (const auto& [command, body] : calls)
    EXPECT_EQ(call_text(command, body), "ERR: Permission denied: time_clock.manage") << command;
  EXPECT_EQ(denied_rows(), 4);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM schedule_templates"), 0);
}

}  // namespace
}  // namespace pos::test
