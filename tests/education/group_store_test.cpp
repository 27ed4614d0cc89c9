// Creating, editing and moving groups through the education write frame.
#include <gtest/gtest.h>

#include <string>

#include "education/group_query.hpp"
#include "education/group_test_support.hpp"

namespace pos::test {
namespace {

using education::EducationGroupRecord;
using education::EducationScheduleSlotInput;

class GroupStore : public GroupsTest {};

TEST_F(GroupStore, CreatesTrimmedGroupWithOrderedSlotsAndReplaysItsKey) {
  const std::int64_t karim = seed_teacher("Karim");
  auto in = group_input("  Algebra 1 ", " Salle B ", karim);
  in.teacher_name = " Karim B. ";
  in.schedule = {{5, "14:00", "15:30"}, {1, "10:00", "11:00"}, {1, "08:00", "09:00"}};
  const EducationGroupRecord group = create_group(in);

  EXPECT_TRUE(group.id.starts_with("edu-group-"));
  EXPECT_EQ(group.name, "Algebra 1");
  EXPECT_EQ(group.room, "Salle B");
  EXPECT_EQ(group.teacher_name, "Karim B.");
  EXPECT_EQ(group.teacher_user_id, karim);
  EXPECT_EQ(group.status, "active");
  EXPECT_EQ(group.version, 1);
  EXPECT_EQ(group.created_at, "2025-03-04T09:15:02.123+00:00");
  EXPECT_EQ(group.updated_at, group.created_at);
  EXPECT_EQ(group.schedule, (std::vector<EducationScheduleSlotInput>{
                                {1, "08:00", "09:00"}, {1, "10:00", "11:00"}, {5, "14:00", "15:30"}}));
  // The record as the screens receive it, keys in this order.
  EXPECT_EQ(json::to_text(group),
            "{\"id\":\"" + group.id +
                "\",\"name\":\"Algebra 1\",\"subject\":\"Mathematics\",\"education_level\":\"Terminale\","
                "\"stream\":\"\",\"teacher_user_id\":" +
                std::to_string(karim) +
                ",\"teacher_name\":\"Karim B.\",\"room\":\"Salle B\",\"capacity\":12,\"enrolled_count\":0,"
                "\"waitlist_count\":0,\"start_date\":\"2025-01-06\",\"end_date\":\"2025-06-27\","
                "\"billing_mode\":\"monthly\",\"fee_amount_cents\":250000,\"status\":\"active\",\"schedule\":["
                "{\"weekday\":1,\"start_time\":\"08:00\",\"end_time\":\"09:00\"},"
                "{\"weekday\":1,\"start_time\":\"10:00\",\"end_time\":\"11:00\"},"
                "{\"weekday\":5,\"start_time\":\"14:00\",\"end_time\":\"15:30\"}],"
                "\"created_at\":\"2025-03-04T09:15:02.123+00:00\",\"updated_at\":\"2025-03-04T09:15:02.123+00:00\","
                "\"version\":1}");
  EXPECT_EQ(text("SELECT created_by_name FROM education_groups"), user_name_);
  EXPECT_EQ(audit_rows("education.group.created"), 1);
  EXPECT_EQ(text("SELECT entity_id || ' ' || details FROM audit_log WHERE action='education.group.created'"),
            group.id + " {}");

  // Counts come from the enrolments and wait list as they are read.
  const std::string ana = seed_student("Ana");
  const std::string ben = seed_student("Ben");
  seed_enrollment(ana, group.id, "paused");
  seed_enrollment(ben, group.id, "cancelled");
  exec(
      "INSERT INTO education_waitlist_entries(id,group_id,student_id,status,preferred_start_date,billing_mode,"
      "agreed_fee_cents,created_by_name,created_at,updated_at) VALUES ('w1','" +
      group.id + "','" + ben + "','offered','2025-02-01','monthly',0,'x','t','t')");

  // The same key and request: the group as it now is, nothing written.
  exec("UPDATE education_groups SET capacity=30");
  auto replayed = education::db_education_create_group(database(), in, actor());
  ASSERT_TRUE(replayed) << replayed.error().message;
  EXPECT_EQ(replayed->id, group.id);
  EXPECT_EQ(replayed->capacity, 30);
  EXPECT_EQ(replayed->enrolled_count, 1);
  EXPECT_EQ(replayed->waitlist_count, 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_groups"), 1);
  EXPECT_EQ(audit_rows("education.group.created"), 1);

  // The same key with any change is refused.
  in.fee_amount_cents += 1;
  EXPECT_EQ(failure_of(education::db_education_create_group(database(), in, actor())),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
}

TEST_F(GroupStore, CreationRefusals) {
  const std::int64_t gone = seed_user("Former", "teacher", false);
  auto in = group_input("Algebra 1", "", gone);
  EXPECT_EQ(failure_of(education::db_education_create_group(database(), in, actor())),
            refusal("Assigned teacher is not an active staff account"));
  in.teacher_user_id = 9999;
  EXPECT_EQ(failure_of(education::db_education_create_group(database(), in, actor())),
            refusal("Assigned teacher is not an active staff account"));

  // Two slots on one weekday and start time meet the table's unique rule.
  in = group_input("Algebra 1");
  in.schedule = {{2, "10:00", "11:00"}, {2, "10:00", "12:00"}};
  auto twice = education::db_education_create_group(database(), in, actor());
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("UNIQUE"), std::string::npos) << twice.error().message;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_groups"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'education.group.%'"), 0);

  in.idempotency_key = "   ";
  in.schedule = {{2, "10:00", "11:00"}};
  EXPECT_EQ(failure_of(education::db_education_create_group(database(), in, actor())),
            refusal("Idempotency key is required"));
}

TEST_F(GroupStore, UpdateReplacesFieldsAndSlotsAtTheReadVersion) {
  const EducationGroupRecord group = create_group(group_input("Algebra 1", "Salle B"));
  auto up = update_of(group);
  up.name = " Algebra I ";
  up.room = "";
  up.schedule = {{3, "17:00", "18:00"}};
  pin_clock(utc(2025, 3, 5, 8));
  auto updated = education::db_education_update_group(database(), up, actor());
  ASSERT_TRUE(updated) << updated.error().message;
  EXPECT_EQ(updated->name, "Algebra I");
  EXPECT_EQ(updated->room, "");
  EXPECT_EQ(updated->version, 2);
  EXPECT_EQ(updated->updated_at, "2025-03-05T08:00:00+00:00");
  EXPECT_EQ(updated->created_at, group.created_at);
  EXPECT_EQ(updated->schedule, (std::vector<EducationScheduleSlotInput>{{3, "17:00", "18:00"}}));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_group_schedule_slots"), 1);
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.group.updated'"),
            "{\"group_id\":\"" + group.id + "\"}");

  // The version read before is stale now; nothing changes.
  EXPECT_EQ(failure_of(education::db_education_update_group(database(), up, actor())),
            refusal("EDUCATION_GROUP_CONFLICT"));
  EXPECT_EQ(scalar_int("SELECT version FROM education_groups"), 2);

  up.id = "edu-group-missing";
  EXPECT_EQ(failure_of(education::db_education_update_group(database(), up, actor())), refusal("Group not found"));

  up = update_of(*updated);
  exec("UPDATE education_groups SET status='archived'");
  EXPECT_EQ(failure_of(education::db_education_update_group(database(), up, actor())),
            refusal("Archived groups cannot be edited"));
  up.capacity = 0;
  EXPECT_EQ(failure_of(education::db_education_update_group(database(), up, actor())),
            refusal("Capacity must be between 1 and 10000"));
}

// Sessions refer to the slot they were made from; an edit keeps the slots
// that stay and lets the sessions of a removed slot go, instead of failing on
// the reference.
TEST_F(GroupStore, UpdateWithGeneratedSessionsKeepsThemIntact) {
  auto in = group_input("Algebra 1", "Salle B");
  in.schedule = {{1, "10:00", "11:00"}, {3, "14:00", "15:00"}};
  const EducationGroupRecord group = create_group(in);
  EXPECT_EQ(generate("2025-03-03", "2025-03-09"), 2);  // Monday 3rd, Wednesday 5th
  const std::string monday_slot = text("SELECT id FROM education_group_schedule_slots WHERE weekday=1");
  const std::string before = text(
      "SELECT group_concat(session_date||' '||start_time||'-'||end_time||' '||room, '; ') FROM "
      "(SELECT * FROM education_sessions ORDER BY session_date)");

  auto up = update_of(group);
  up.room = "Salle C";
  up.schedule = {{1, "10:00", "11:30"}, {4, "09:00", "10:00"}};  // Monday longer, Wednesday gone, Thursday new
  auto updated = education::db_education_update_group(database(), up, actor());
  ASSERT_TRUE(updated) << updated.error().message;
  EXPECT_EQ(updated->schedule, (std::vector<EducationScheduleSlotInput>{{1, "10:00", "11:30"}, {4, "09:00", "10:00"}}));

  EXPECT_EQ(text("SELECT id FROM education_group_schedule_slots WHERE weekday=1"), monday_slot);
  EXPECT_EQ(text("SELECT schedule_slot_id FROM education_sessions WHERE session_date='2025-03-03'"), monday_slot);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_sessions WHERE session_date='2025-03-05' "
                       "AND schedule_slot_id IS NULL"),
            1);
  // Sessions keep the values they were made with.
  EXPECT_EQ(text("SELECT group_concat(session_date||' '||start_time||'-'||end_time||' '||room, '; ') FROM "
                 "(SELECT * FROM education_sessions ORDER BY session_date)"),
            before);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_sessions WHERE version<>1"), 0);

  // A later run makes the new slot's sessions and only those.
  EXPECT_EQ(generate("2025-03-03", "2025-03-09"), 1);
  EXPECT_NE(session_at(group.id, "2025-03-06"), "<none>");

  // An edit repeating one weekday and start time is still refused whole.
  up = update_of(*updated);
  up.schedule = {{1, "10:00", "11:00"}, {1, "10:00", "12:00"}};
  auto twice = education::db_education_update_group(database(), up, actor());
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("UNIQUE"), std::string::npos) << twice.error().message;
  EXPECT_EQ(scalar_int("SELECT version FROM education_groups"), 2);
  EXPECT_EQ(text("SELECT end_time FROM education_group_schedule_slots WHERE weekday=1"), "11:30");
}

TEST_F(GroupStore, StatusChangesFollowTheTableAndReplay) {
  const EducationGroupRecord group = create_group(group_input("Algebra 1"));
  education::EducationGroupStatusInput in{group.id, " suspended ", 1, "st-1"};
  auto version = education::db_education_update_group_status(database(), in, actor());
  ASSERT_TRUE(version) << version.error().message;
  EXPECT_EQ(*version, 2);
  EXPECT_EQ(text("SELECT status FROM education_groups"), "suspended");
  EXPECT_EQ(text("SELECT details || ' ' || new_value FROM audit_log WHERE action='education.group.status_changed'"),
            "{\"from\":\"active\",\"to\":\"suspended\"} {\"group_id\":\"" + group.id + "\",\"version\":2}");

  // A replay answers the stored version without writing.
  EXPECT_EQ(education::db_education_update_group_status(database(), in, actor()).value_or(-1), 2);
  EXPECT_EQ(audit_rows("education.group.status_changed"), 1);
  // A stored result without a readable version answers 1.
  exec("UPDATE education_idempotency_operations SET result_json='not json' WHERE idempotency_key='st-1'");
  EXPECT_EQ(education::db_education_update_group_status(database(), in, actor()).value_or(-1), 1);

  struct Step {
    const char* status;
    std::int64_t expected_version;
    std::string outcome;
  };
  const Step steps[] = {
      {"draft", 2, refusal("Invalid group status transition")},
      {"suspended", 2, "3"},  // the same status is a change too
      {"active", 2, refusal("EDUCATION_GROUP_CONFLICT")},
      {"completed", 3, "4"},
      {"active", 4, refusal("Invalid group status transition")},
      {"archived", 4, "5"},
      {"archived", 5, "6"},
      {"active", 6, refusal("Invalid group status transition")},
      {"Active", 6, refusal("Unsupported group status")},
  };
  int n = 0;
  for (const Step& s : steps) {
    auto r = education::db_education_update_group_status(
        database(), {group.id, s.status, s.expected_version, "step-" + std::to_string(++n)}, actor());
    EXPECT_EQ(r ? std::to_string(*r) : r.error().message, s.outcome) << s.status;
  }
  EXPECT_EQ(scalar_int("SELECT version FROM education_groups"), 6);
  EXPECT_EQ(failure_of(education::db_education_update_group_status(database(), {"nope", "active", 1, "k-x"}, actor())),
            refusal("Group not found"));
}

}  // namespace
}  // namespace pos::test
