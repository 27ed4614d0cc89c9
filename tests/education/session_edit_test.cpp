// One-off edits of a session and its status changes, by staff and by the
// session's own teacher.
#include <gtest/gtest.h>

#include <string>

#include "education/group_test_support.hpp"
#include "education/session_query.hpp"
#include "education/session_store.hpp"

namespace pos::test {
namespace {

using education::EducationSessionUpdateInput;

class SessionEdit : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    karim_ = seed_teacher("Karim");
    lina_ = seed_teacher("Lina");
    auto in = group_input("Algebra 1", "Salle B", karim_);
    in.teacher_name = "Karim B.";
    group_ = create_group(in).id;
    generate("2025-03-03", "2025-03-10");  // Mondays 3rd and 10th
    monday_ = session_at(group_, "2025-03-03");
    next_monday_ = session_at(group_, "2025-03-10");
  }

  education::EducationSessionSummary load(const std::string& id) {
    auto g = guard();
    auto s = education::load_session_summary(*g, id);
    EXPECT_TRUE(s && *s);
    return s && *s ? **s : education::EducationSessionSummary{};
  }

  EducationSessionUpdateInput edit_of(const std::string& id) {
    const auto s = load(id);
    return EducationSessionUpdateInput{s.id,
                                       s.teacher_user_id,
                                       s.teacher_name,
                                       s.room,
                                       s.session_date,
                                       s.start_time,
                                       s.end_time,
                                       s.status,
                                       s.cancellation_reason,
                                       s.version,
                                       "edit-" + std::to_string(++keys_)};
  }

  std::string save(EducationSessionUpdateInput in, bool as_teacher = false,
                   std::optional<education::WriteContext> who = std::nullopt) {
    auto r = education::db_education_update_session(database(), in, who.value_or(actor()), as_teacher);
    if (!r) return r.error().message;
    return std::string(r->schedule_changed ? "changed" : "same") + (r->cancelled ? " cancelled" : "");
  }

  education::WriteContext as(std::int64_t id, const std::string& name) const {
    return education::WriteContext{id, name, now_};
  }

  std::int64_t karim_ = 0;
  std::int64_t lina_ = 0;
  std::string group_;
  std::string monday_;
  std::string next_monday_;
};

TEST_F(SessionEdit, FullEditReportsWhatFamiliesMustHear) {
  // Nothing changed: still a versioned, audited write.
  EXPECT_EQ(save(edit_of(monday_)), "same");
  EXPECT_EQ(load(monday_).version, 2);
  EXPECT_EQ(audit_rows("education.session.updated"), 1);

  auto in = edit_of(monday_);
  in.end_time = "11:15";
  EXPECT_EQ(save(in), "changed");
  in = edit_of(monday_);
  in.status = " held ";
  EXPECT_EQ(save(in), "same");

  in = edit_of(next_monday_);
  in.status = "cancelled_center";
  EXPECT_EQ(save(in), refusal("Cancellation reason is required"));
  in.cancellation_reason = "  Strike ";
  in.teacher_user_id = lina_;
  in.teacher_name = "Lina";
  EXPECT_EQ(save(in), "changed cancelled");
  auto s = load(next_monday_);
  EXPECT_EQ(s.cancellation_reason, "Strike");
  EXPECT_EQ(s.teacher_user_id, lina_);
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.session.updated' AND entity_id='" +
                 next_monday_ + "'"),
            "{\"cancellation_reason\":\"Strike\",\"end_time\":\"11:00\",\"from_status\":\"scheduled\","
            "\"room\":\"Salle B\",\"schedule_changed\":true,\"session_date\":\"2025-03-10\",\"start_time\":\"10:00\","
            "\"teacher_name\":\"Lina\",\"teacher_user_id\":" +
                std::to_string(lina_) + ",\"to_status\":\"cancelled_center\"}");
  // Cancelled again with a new reason: not a new cancellation.
  in = edit_of(next_monday_);
  in.cancellation_reason = "Strike, day two";
  EXPECT_EQ(save(in), "same");
  // Keeping a cancelling status needs the reason again.
  in = edit_of(next_monday_);
  in.cancellation_reason = "";
  EXPECT_EQ(save(in), refusal("Cancellation reason is required"));
}

TEST_F(SessionEdit, EditRefusals) {
  struct Case {
    const char* what;
    std::function<void(EducationSessionUpdateInput&)> change;
    std::string expected;
  };
  const std::int64_t gone = seed_user("Former", "teacher", false);
  const Case cases[] = {
      {"status", [](auto& in) { in.status = "Held"; }, refusal("Unsupported session status")},
      {"blank status", [](auto& in) { in.status = " "; }, refusal("Status is required")},
      {"room", [](auto& in) { in.room = std::string(101, 'r'); }, refusal("Room is too long")},
      {"date", [](auto& in) { in.session_date = "2025-3-03"; }, refusal("Session date must use YYYY-MM-DD")},
      {"end before start",
       [](auto& in) {
         in.start_time = "13:00";
         in.end_time = "09:30";
       },
       refusal("Session times are invalid")},
      {"end equals start", [](auto& in) { in.end_time = in.start_time; }, refusal("Session times are invalid")},
      {"one-digit hour", [](auto& in) { in.start_time = "9:30"; }, refusal("Session times are invalid")},
      {"reason without cancelling", [](auto& in) { in.cancellation_reason = "Because"; },
       refusal("Cancellation reason is only allowed when cancelling")},
      {"missing session", [](auto& in) { in.session_id = "edu-session-missing"; }, refusal("Session not found")},
      {"stale version", [](auto& in) { in.expected_version = 7; }, refusal("EDUCATION_SESSION_CONFLICT")},
      {"inactive teacher", [gone](auto& in) { in.teacher_user_id = gone; }, refusal("Teacher user not found")},
      {"onto the group's other session", [](auto& in) { in.session_date = "2025-03-10"; },
       refusal("Another session already exists for this group at that date and start time")},
      {"back out of completed", [](auto& in) { in.status = "scheduled"; },
       refusal("Invalid session status transition")},
  };
  exec("UPDATE education_sessions SET status='completed' WHERE id='" + monday_ + "'");
  for (const Case& c : cases) {
    auto in = edit_of(monday_);
    c.change(in);
    EXPECT_EQ(save(in), c.expected) << c.what;
  }
  EXPECT_EQ(load(monday_).version, 1);
  EXPECT_EQ(audit_rows("education.session.updated"), 0);

  // Another group may hold the same hour.
  auto physics = group_input("Physics");
  physics.schedule = {{2, "10:00", "11:00"}};
  const std::string other = create_group(physics).id;
  const std::string tuesday = seed_session(other, "2025-03-04");
  auto in = edit_of(tuesday);
  in.session_date = "2025-03-03";
  EXPECT_EQ(save(in), "changed");

  // A deactivated teacher still assigned blocks the full edit until changed.
  exec("UPDATE users SET active=0 WHERE id=" + std::to_string(karim_));
  EXPECT_EQ(save(edit_of(next_monday_)), refusal("Teacher user not found"));
  in = edit_of(next_monday_);
  in.teacher_user_id = std::nullopt;
  EXPECT_EQ(save(in), "changed");
}

TEST_F(SessionEdit, ReplayAnswersTheStoredResult) {
  auto in = edit_of(monday_);
  in.room = "Salle C";
  auto first = education::db_education_update_session(database(), in, actor(), false);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->session.room, "Salle C");
  EXPECT_EQ(first->session.version, 2);

  auto later = edit_of(monday_);
  later.room = "Salle D";
  EXPECT_EQ(save(later), "changed");
  auto replayed = education::db_education_update_session(database(), in, actor(), false);
  ASSERT_TRUE(replayed) << replayed.error().message;
  EXPECT_EQ(*replayed, *first);
  EXPECT_EQ(audit_rows("education.session.updated"), 2);

  exec("UPDATE education_idempotency_operations SET result_json='[]' WHERE idempotency_key='" + in.idempotency_key +
       "'");
  auto broken = education::db_education_update_session(database(), in, actor(), false);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message.starts_with(refusal("Stored session update result is invalid: ")))
      << broken.error().message;
}

TEST_F(SessionEdit, TeacherMayOnlyChangeTheStatusOfTheirOwnSession) {
  const auto karim = as(karim_, "Karim");
  auto in = edit_of(monday_);
  EXPECT_EQ(save(in, true, as(lina_, "Lina")), refusal("Teacher is not assigned to this session"));

  in.status = "cancelled_center";
  in.cancellation_reason = "Ill";
  EXPECT_EQ(save(in, true, karim), refusal("Teachers cannot cancel sessions on behalf of the center"));

  struct Case {
    const char* what;
    std::function<void(EducationSessionUpdateInput&)> change;
  };
  const Case moves[] = {
      {"room", [](auto& e) { e.room = "Salle C"; }},
      {"date", [](auto& e) { e.session_date = "2025-03-04"; }},
      {"end time", [](auto& e) { e.end_time = "11:30"; }},
      {"teacher name", [](auto& e) { e.teacher_name = "Karim"; }},
      {"substitute", [this](auto& e) { e.teacher_user_id = lina_; }},
      {"no teacher account sent", [](auto& e) { e.teacher_user_id = std::nullopt; }},
  };
  for (const Case& c : moves) {
    auto e = edit_of(monday_);
    c.change(e);
    EXPECT_EQ(save(e, true, karim), refusal("Teachers cannot substitute, move room, or reschedule sessions")) << c.what;
  }

  in = edit_of(monday_);
  in.status = "cancelled_teacher";
  in.cancellation_reason = "Ill";
  EXPECT_EQ(save(in, true, karim), "same cancelled");
  in = edit_of(next_monday_);
  in.status = "held";
  EXPECT_EQ(save(in, true, karim), "same");
  EXPECT_EQ(text("SELECT user FROM audit_log WHERE action='education.session.updated' ORDER BY rowid DESC LIMIT 1"),
            "Karim");

  // The same guards on the status change, plus the missing session.
  const std::string physics = seed_session(seed_group("Physics"), "2025-03-04", "10:00", "11:00", lina_);
  struct StatusCase {
    std::string session;
    const char* status;
    std::string expected;
  };
  const StatusCase statuses[] = {
      {physics, "held", refusal("Teacher is not assigned to this session")},
      {"edu-session-missing", "held", refusal("Teacher is not assigned to this session")},
      {next_monday_, "cancelled_center", refusal("Teachers cannot cancel sessions on behalf of the center")},
      {next_monday_, "completed", "3"},
  };
  for (const StatusCase& c : statuses) {
    const std::int64_t version =
        scalar_int("SELECT COALESCE(MAX(version),1) FROM education_sessions WHERE id='" + c.session + "'");
    auto r = education::db_education_update_session_status(
        database(), {c.session, c.status, version, "ts-" + std::to_string(++keys_)}, karim, true);
    EXPECT_EQ(r ? std::to_string(*r) : r.error().message, c.expected) << c.session << " " << c.status;
  }
}

TEST_F(SessionEdit, StatusChangeFollowsTheTable) {
  struct Step {
    const char* status;
    std::int64_t expected_version;
    std::string outcome;
  };
  const Step steps[] = {
      {"Held", 1, refusal("Unsupported session status")},
      {"held", 5, refusal("EDUCATION_SESSION_CONFLICT")},
      {" held ", 1, "2"},
      {"scheduled", 2, refusal("Invalid session status transition")},
      {"held", 2, "3"},
      {"completed", 3, "4"},
      {"cancelled_center", 4, refusal("Invalid session status transition")},
  };
  for (const Step& s : steps) {
    auto r = education::db_education_update_session_status(
        database(), {monday_, s.status, s.expected_version, "st-" + std::to_string(++keys_)}, actor(), false);
    EXPECT_EQ(r ? std::to_string(*r) : r.error().message, s.outcome) << s.status;
  }
  EXPECT_EQ(failure_of(
                education::db_education_update_session_status(database(), {"nope", "held", 1, "st-x"}, actor(), false)),
            refusal("Session not found"));

  // Straight to a cancelling status, without a reason; a replay answers the
  // stored version, or 1 when it does not read.
  const education::EducationSessionStatusInput cancel{next_monday_, "cancelled_teacher", 1, "cancel-1"};
  EXPECT_EQ(education::db_education_update_session_status(database(), cancel, actor(), false).value_or(-1), 2);
  EXPECT_EQ(load(next_monday_).cancellation_reason, "");
  EXPECT_EQ(education::db_education_update_session_status(database(), cancel, actor(), false).value_or(-1), 2);
  exec(
      "UPDATE education_idempotency_operations SET result_json='{\"session_id\":\"x\"}' "
      "WHERE idempotency_key='cancel-1'");
  EXPECT_EQ(education::db_education_update_session_status(database(), cancel, actor(), false).value_or(-1), 1);
  EXPECT_EQ(audit_rows("education.session.status_changed"), 4);
}

}  // namespace
}  // namespace pos::test
