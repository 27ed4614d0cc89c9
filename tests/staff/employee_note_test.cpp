#include "staff/schedule_test_support.hpp"

namespace pos::test {
namespace {

class EmployeeNotes : public ScheduleTest {
 protected:
  std::string add(std::int64_t about, const std::string& body, bool shared, const std::string& kind = "coaching") {
    std::string text;
    json::write_string(text, body);
    return call_text("add_employee_note",
                     fmt::format(R"({{"userId":{},"kind":"{}","body":{},"sharedWithEmployee":{}}})", about, kind, text,
                                 shared));
  }

  // The bodies of the listed notes, newest first, or the failure.
  std::string bodies(std::int64_t about) {
    const auto answer = call_text("list_employee_notes", fmt::format(R"({{"userId":{}}})", about));
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || !parsed->is_array()) return answer;
    std::string out;
    for (const auto& note : parsed->as_array()) out += (out.empty() ? "" : "|") + note.get("body")->as_string();
    return out;
  }
};

TEST_F(EmployeeNotes, AddingNeedsTheViewKeyAndSomeText) {
  const auto casey = add_user("Casey", "cashier");
  const auto mia = sign_in("Mia", "manager");
  EXPECT_EQ(add(casey, " \n\t\u3000", true), "ERR: A note needs some text");
  EXPECT_EQ(add(casey, "", true), "ERR: A note needs some text");
  EXPECT_EQ(add(4242, "who?", true), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notes"), 0);

  const auto id = add(casey, "  kept as written \n", false, "whatever");
  EXPECT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM employee_notes")));
  EXPECT_EQ(text_of_sql("SELECT user_id || '|' || author_id || '|' || kind || '|' || body || '|' || "
                        "shared_with_employee FROM employee_notes"),
            fmt::format("{}|{}|whatever|  kept as written \n|0", casey, mia.id));

  act_as(casey, "Casey", "cashier");
  EXPECT_EQ(add(casey, "self praise", true), "ERR: Permission denied: accounts.view_others");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notes"), 1);
}

TEST_F(EmployeeNotes, EachCallerSeesTheNotesHisKeysAllow) {
  const auto casey = add_user("Casey", "cashier");
  const auto mia = add_user("Mia", "manager");
  const auto ada = add_user("Ada", "admin");
  act_as(ada, "Ada", "admin");
  ASSERT_NE(add(casey, "shared 1", true).substr(0, 4), "ERR:");
  ASSERT_NE(add(casey, "managers only", false, "incident").substr(0, 4), "ERR:");
  ASSERT_NE(add(casey, "shared 2", true, "recognition").substr(0, 4), "ERR:");
  ASSERT_NE(add(mia, "about mia, managers only", false).substr(0, 4), "ERR:");
  ASSERT_NE(add(ada, "about ada, managers only", false).substr(0, 4), "ERR:");
  exec("UPDATE employee_notes SET created_at = '2025-03-0' || id || ' 09:00:00'");

  struct Case {
    std::int64_t caller;
    std::string name, role;
    std::int64_t about;
    std::string expected;
  };
  const Case cases[] = {
      {casey, "Casey", "cashier", casey, "shared 2|shared 1"},
      {casey, "Casey", "cashier", mia, "ERR: Permission denied: accounts.view_others"},
      {mia, "Mia", "manager", mia, "about mia, managers only"},
      {mia, "Mia", "manager", casey, "shared 2|managers only|shared 1"},
      {ada, "Ada", "admin", ada, "about ada, managers only"},
      {ada, "Ada", "admin", casey, "shared 2|managers only|shared 1"},
      {ada, "Ada", "admin", 4242, ""},
  };
  for (const auto& c : cases) {
    act_as(c.caller, c.name, c.role);
    EXPECT_EQ(bodies(c.about), c.expected) << c.name << " about " << c.about;
  }
  EXPECT_EQ(denied_rows(), 1);

  // An employee granted the key reads the managers' notes about himself too.
  set_override(casey, "accounts.view_others", true);
  act_as(casey, "Casey", "cashier");
  EXPECT_EQ(bodies(casey), "shared 2|managers only|shared 1");

  // A note keeps its place when its author goes; the author is then unknown.
  exec(fmt::format("DELETE FROM users WHERE id = {}", ada));
  act_as(mia, "Mia", "manager");
  EXPECT_EQ(call_text("list_employee_notes", fmt::format(R"({{"userId":{}}})", mia)),
            R"([{"author_name":null,"body":"about mia, managers only","created_at":"2025-03-04 09:00:00","id":4,)"
            R"("kind":"coaching","shared_with_employee":false}])");

  session_.clear();
  EXPECT_EQ(bodies(casey), "ERR: Authentication required");
}

}  // namespace
}  // namespace pos::test
