// The fixture of the education command tests: the real store database, every
// education command behind the dispatcher, a recording event sink, and a small
// centre (a group with a Monday slot, its teacher, three enrolled students and
// the generated session) built through the commands themselves.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "commands/commands_test_support.hpp"
#include "education/education_commands.hpp"
#include "education/education_events.hpp"
#include "json/json.hpp"

namespace pos::test {

class EducationCommandsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    commands::CommandTable table;
    education::register_education_commands(table);
    start(std::move(table));
    education::set_education_event_sink([this](const education::EducationEvent& event) {
      std::lock_guard lock(events_mutex_);
      std::string text = event.type;
      for (const auto& [name, value] : event.fields) text += "|" + name + "=" + json::json_value_to_text(value);
      events_.push_back(std::move(text));
    });
  }
  void TearDown() override { education::set_education_event_sink({}); }

  std::vector<std::string> events() {
    std::lock_guard lock(events_mutex_);
    return events_;
  }
  void clear_events() {
    std::lock_guard lock(events_mutex_);
    events_.clear();
  }

  // A call that must succeed; its answer as a value tree.
  json::Value ok(const std::string& name, const std::string& body) {
    const auto text = call_text(name, body);
    EXPECT_NE(text.rfind("ERR", 0), 0u) << name << " " << body << " -> " << text;
    return json::parse_json_value_text(text).value_or(json::Value());
  }
  static std::string text(const json::Value& value, std::string_view key) {
    const auto* member = value.get(key);
    return member && member->get_string() ? *member->get_string() : std::string();
  }
  static std::int64_t number(const json::Value& value, std::string_view key) {
    const auto* member = value.get(key);
    return member ? member->get_i64().value_or(-1) : -1;
  }

  // The centre: teacher "Amal" (role "teacher") teaches group "Maths 1" on
  // Mondays 09:00-10:00 in room "B2"; three students are enrolled; the
  // session of Monday 2026-03-02 is generated. Leaves the admin signed in.
  void build_centre() {
    teacher_ = sign_in("Amal", "teacher");
    admin_ = sign_in("Owner", "admin");
    const auto group = ok("education_create_group",
                          R"({"input":{"name":"Maths 1","subject":"Maths","education_level":"Lycee","teacher_user_id":)" +
                              std::to_string(teacher_.id) +
                              R"(,"teacher_name":"Amal","room":"B2","capacity":10,"start_date":"2026-03-01",)"
                              R"("end_date":"2026-06-30","billing_mode":"monthly","fee_amount_cents":0,)"
                              R"("schedule":[{"weekday":1,"start_time":"09:00","end_time":"10:00"}],"idempotency_key":"g1"}})");
    group_id_ = text(group, "id");
    for (const char* name : {"Sara", "Yassine", "Lina"}) {
      const auto student = ok("education_create_student",
                              std::string(R"({"input":{"full_name":")") + name +
                                  R"(","education_level":"Lycee","idempotency_key":"s-)" + name +
                                  R"(","guardian":{"full_name":"Parent of )" + name +
                                  R"(","relationship":"mother","phone":"06)" + std::to_string(student_ids_.size()) +
                                  R"("}}})");
      student_ids_.push_back(text(student, "id"));
      const auto enrolment =
          ok("education_create_enrollment", R"({"input":{"student_id":")" + student_ids_.back() + R"(","group_id":")" +
                                                group_id_ +
                                                R"(","start_date":"2026-03-01","billing_mode":"monthly","agreed_fee_cents":0,)"
                                                R"("first_due_date":"2026-03-01","idempotency_key":"e-)" +
                                                name + R"("}})");
      enrollment_ids_.push_back(text(enrolment, "enrollment_id"));
    }
    EXPECT_EQ(call_text("education_generate_sessions",
                        R"({"dateFrom":"2026-03-02","dateTo":"2026-03-08","idempotencyKey":"gen-1"})"),
              "1");
    const auto sessions = ok("education_list_sessions", R"({"date":"2026-03-02"})");
    EXPECT_EQ(sessions.as_array().size(), 1u);
    session_id_ = text(sessions.as_array().at(0), "id");
  }

  std::int64_t session_version() {
    return scalar_int("SELECT version FROM education_sessions WHERE id = '" + session_id_ + "'");
  }

  commands::SessionUser teacher_{};
  commands::SessionUser admin_{};
  std::string group_id_;
  std::string session_id_;
  std::vector<std::string> student_ids_;
  std::vector<std::string> enrollment_ids_;

 private:
  std::mutex events_mutex_;
  std::vector<std::string> events_;
};

}  // namespace pos::test
