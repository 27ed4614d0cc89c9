// Helpers of the group, session and register tests: group inputs with one
// weekly slot, groups made through the real write, and plain-SQL enrolments
// and sessions where a test needs them without the writes that make them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "education/education_test_support.hpp"
#include "education/group_records.hpp"
#include "education/group_store.hpp"
#include "education/identifiers.hpp"
#include "education/session_generation.hpp"

namespace pos::test {

class GroupsTest : public EducationTest {
 protected:
  // An active group Mondays 10:00-11:00 from 2025-01-06 to 2025-06-27.
  education::EducationGroupInput group_input(const std::string& name, const std::string& room = "",
                                             std::optional<std::int64_t> teacher = std::nullopt) {
    education::EducationGroupInput in;
    in.name = name;
    in.subject = "Mathematics";
    in.education_level = "Terminale";
    in.teacher_user_id = teacher;
    in.room = room;
    in.capacity = 12;
    in.start_date = "2025-01-06";
    in.end_date = "2025-06-27";
    in.billing_mode = "monthly";
    in.fee_amount_cents = 250000;
    in.schedule = {{1, "10:00", "11:00"}};
    in.idempotency_key = "key-" + std::to_string(++keys_);
    return in;
  }

  education::EducationGroupRecord create_group(const education::EducationGroupInput& in) {
    auto made = education::db_education_create_group(database(), in, actor());
    EXPECT_TRUE(made) << made.error().message;
    return made.value_or(education::EducationGroupRecord{});
  }

  education::EducationGroupUpdateInput update_of(const education::EducationGroupRecord& group) {
    education::EducationGroupUpdateInput up;
    up.id = group.id;
    up.name = group.name;
    up.subject = group.subject;
    up.education_level = group.education_level;
    up.stream = group.stream;
    up.teacher_user_id = group.teacher_user_id;
    up.teacher_name = group.teacher_name;
    up.room = group.room;
    up.capacity = group.capacity;
    up.start_date = group.start_date;
    up.end_date = group.end_date;
    up.billing_mode = group.billing_mode;
    up.fee_amount_cents = group.fee_amount_cents;
    up.schedule = group.schedule;
    up.expected_version = group.version;
    return up;
  }

  std::int64_t generate(const std::string& from, const std::string& to) {
    auto made =
        education::db_education_generate_sessions(database(), from, to, "gen-" + std::to_string(++keys_), actor());
    EXPECT_TRUE(made) << made.error().message;
    return made.value_or(-1);
  }

  // An enrolment row written directly; answers its id.
  std::string seed_enrollment(const std::string& student_id, const std::string& group_id,
                              const std::string& status = "active", const std::string& start_date = "2025-01-06",
                              std::optional<std::string> end_date = std::nullopt) {
    const std::string id = education::new_prefixed_id("edu-enrollment");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_enrollments(id,student_id,group_id,start_date,end_date,billing_mode,agreed_fee_cents,"
        "status,created_by_name,created_at,updated_at) VALUES (?1,?2,?3,?4,?5,'monthly',20000,?6,'seed',?7,?7)",
        {id, student_id, group_id, start_date, end_date, status, education::education_timestamp(now_)});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A session row written directly; answers its id.
  std::string seed_session(const std::string& group_id, const std::string& date, const std::string& start = "10:00",
                           const std::string& end = "11:00", std::optional<std::int64_t> teacher = std::nullopt,
                           const std::string& status = "scheduled") {
    const std::string id = education::new_prefixed_id("edu-session");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_sessions(id,group_id,session_date,start_time,end_time,teacher_user_id,status,"
        "created_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?8)",
        {id, group_id, date, start, end, teacher, status, education::education_timestamp(now_)});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  std::string session_at(const std::string& group_id, const std::string& date) {
    auto g = guard();
    return db::query_row(*g, "SELECT id FROM education_sessions WHERE group_id=?1 AND session_date=?2",
                         {group_id, date}, db::read_text)
        .value_or("<none>");
  }

  int keys_ = 0;
};

}  // namespace pos::test
