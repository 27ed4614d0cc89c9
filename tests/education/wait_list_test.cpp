// The wait list: adding students, moving entries between the open states or
// closing them, the student's pipeline, and the list.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "education/wait_list_store.hpp"
#include "enrolment_test_support.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationWaitlist : public test::EnrolmentTest {
 protected:
  EducationWaitlistInput input(const std::string& student, const std::string& group,
                               const std::string& notes = "", std::int64_t fee = 20000, std::int64_t discount = 0) {
    return EducationWaitlistInput{group, student, "2025-02-03", "monthly", fee, discount, notes, key()};
  }
  Result<EducationWaitlistRecord> set_status(const std::string& id, const std::string& status,
                                             std::int64_t expected) {
    return db_education_update_waitlist_status(database(), {id, status, expected, key()}, actor());
  }
};

TEST_F(EducationWaitlist, AddingReturnsTheEntryAndMarksTheStudentWaiting) {
  const std::string group = seed_group("Maths");
  const std::string student = seed_student("Lina", "paused", "lead");
  const auto added = db_education_add_to_waitlist(database(), input(student, group, "  wants mornings  ", 20000, 20000),
                                                  actor());
  ASSERT_TRUE(added) << added.error().message;
  EXPECT_EQ(added->id.rfind("edu-waitlist-", 0), 0u);
  EXPECT_EQ(added->group_name, "Maths");
  EXPECT_EQ(added->student_name, "Lina");
  EXPECT_EQ(added->student_number, column("education_students", "student_number", student));
  EXPECT_EQ(added->status, "waiting");
  EXPECT_EQ(added->notes, "wants mornings");
  EXPECT_EQ(added->discount_cents, 20000);
  EXPECT_EQ(added->converted_enrollment_id, std::nullopt);
  EXPECT_EQ(added->created_at, "2025-03-04T09:15:02.123+00:00");
  EXPECT_EQ(added->version, 1);
  EXPECT_EQ(pipeline(student), "waitlisted");
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations"),
            "{\"waitlist_id\":\"" + added->id + "\"}");
  EXPECT_EQ(text("SELECT details || ' ' || entity_type || ' ' || entity_id FROM audit_log "
                 "WHERE action='education.waitlist.added'"),
            "{\"group_id\":\"" + group + "\",\"student_id\":\"" + student + "\"} education_waitlist " + added->id);

  // Enrolled and lost students keep their stage.
  for (const char* stage : {"enrolled", "lost"}) {
    const std::string other = seed_student("Other", "active", stage);
    ASSERT_TRUE(db_education_add_to_waitlist(database(), input(other, group), actor()));
    EXPECT_EQ(pipeline(other), stage);
  }

  // One open entry per student and group; a closed one frees the place.
  EXPECT_EQ(failure_of(db_education_add_to_waitlist(database(), input(student, group), actor())),
            refusal("Student is already on this group waitlist"));
  ASSERT_TRUE(set_status(added->id, "offered", 1));
  EXPECT_EQ(failure_of(db_education_add_to_waitlist(database(), input(student, group), actor())),
            refusal("Student is already on this group waitlist"));
  ASSERT_TRUE(set_status(added->id, "declined", 2));
  EXPECT_TRUE(db_education_add_to_waitlist(database(), input(student, group), actor()));
}

TEST_F(EducationWaitlist, AddRefusals) {
  const std::string group = seed_group("Maths");
  const std::string student = seed_student("Lina");
  const std::string held = seed_group("Held");
  seed_enrollment(student, held, "paused");
  const std::string past = seed_group("Past");
  seed_enrollment(student, past, "completed");
  seed_enrollment(seed_student("Gone"), past, "cancelled");
  auto with = [&](auto change) {
    auto in = input(student, group);
    change(in);
    return in;
  };
  // Notes count characters: 2000 two-byte letters pass, 2001 do not.
  std::string notes;
  for (int i = 0; i < 2000; ++i) notes += "\xc3\xa9";
  struct Case {
    EducationWaitlistInput input;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {with([](auto& in) { in.preferred_start_date = "2025-02-3"; }), "Preferred start date must use YYYY-MM-DD"},
      {with([](auto& in) { in.billing_mode = "Term"; }), "Unsupported billing mode"},
      {with([](auto& in) { in.discount_cents = 20001; }), "Invalid waitlist fee or discount"},
      {with([](auto& in) { in.agreed_fee_cents = -1; in.discount_cents = -1; }), "Invalid waitlist fee or discount"},
      {with([&](auto& in) { in.notes = " " + notes + "e "; }), "Notes is too long"},
      {with([](auto& in) { in.idempotency_key = std::string(161, 'k'); }), "Idempotency key is too long"},
      {input(seed_student("Done", "completed"), group), "Student is not available for waitlist"},
      {input(seed_student("Archived", "archived"), group), "Student is not available for waitlist"},
      {input("edu-student-missing", group), "Student is not available for waitlist"},
      {input(student, "edu-group-missing"), "Group not found"},
      {input(student, seed_group("Suspended", 10, "2025-01-06", "2025-06-27", "monthly", 1, "suspended")),
       "Group is not open for waitlist"},
      {input(student, held), "Student is already enrolled in this group"},
      {input(student, past), nullptr},
      {input(student, seed_group("Draft", 10, "2025-01-06", "2025-06-27", "monthly", 1, "draft")), nullptr},
      {with([&](auto& in) { in.notes = " " + notes + " "; }), nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of(db_education_add_to_waitlist(database(), c.input, actor())),
              c.message ? refusal(c.message) : "<ok>")
        << (c.message ? c.message : "accepted");
  EXPECT_EQ(count("education_waitlist_entries"), 3);
  EXPECT_EQ(character_count(text("SELECT notes FROM education_waitlist_entries WHERE group_id='" + group + "'")),
            2000u);
}

TEST_F(EducationWaitlist, AddReplayAnswersTheEntryAsItIsNow) {
  const std::string group = seed_group("Maths");
  const std::string student = seed_student("Lina");
  const auto in = input(student, group);
  const auto added = db_education_add_to_waitlist(database(), in, actor());
  ASSERT_TRUE(added) << added.error().message;
  ASSERT_TRUE(set_status(added->id, "offered", 1));
  const auto again = db_education_add_to_waitlist(database(), in, actor());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->status, "offered");
  EXPECT_EQ(again->version, 2);
  EXPECT_EQ(count("education_waitlist_entries"), 1);
  EXPECT_EQ(audit_rows("education.waitlist.added"), 1);
  auto other = in;
  other.notes = "x";
  EXPECT_EQ(failure_of(db_education_add_to_waitlist(database(), other, actor())),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
}

TEST_F(EducationWaitlist, TransitionTable) {
  const char* statuses[] = {"waiting", "offered", "declined", "cancelled", "converted"};
  const std::set<std::pair<std::string, std::string>> allowed = {
      {"waiting", "offered"}, {"waiting", "declined"}, {"waiting", "cancelled"},
      {"offered", "waiting"}, {"offered", "declined"}, {"offered", "cancelled"},
  };
  for (const char* from : statuses)
    for (const char* to : statuses)
      EXPECT_EQ(is_allowed_waitlist_transition(from, to), allowed.contains({from, to})) << from << " -> " << to;
}

TEST_F(EducationWaitlist, StatusChangesAreCheckedGuardedAndVersioned) {
  const std::string group = seed_group("Maths");
  const std::string student = seed_student("Lina", "active", "waitlisted");
  const std::string id = seed_waitlist(student, group);
  auto offered = set_status(id, " offered ", 1);
  ASSERT_TRUE(offered) << offered.error().message;
  EXPECT_EQ(offered->status, "offered");
  EXPECT_EQ(offered->version, 2);
  EXPECT_EQ(offered->updated_at, "2025-03-04T09:15:02.123+00:00");
  EXPECT_EQ(pipeline(student), "waitlisted");
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.waitlist.status_changed'"),
            "{\"from\":\"waiting\",\"to\":\"offered\"}");
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations"),
            "{\"status\":\"offered\",\"waitlist_id\":\"" + id + "\"}");

  EXPECT_EQ(failure_of(set_status(id, "offered", 2)), refusal("Invalid waitlist status transition"));
  EXPECT_EQ(failure_of(set_status(id, "converted", 2)), refusal("Unsupported waitlist status"));
  EXPECT_EQ(failure_of(set_status(id, " ", 2)), refusal("Status is required"));
  EXPECT_EQ(failure_of(set_status(id, "waiting", 1)), refusal("EDUCATION_WAITLIST_CONFLICT"));
  EXPECT_EQ(failure_of(set_status("edu-waitlist-missing", "waiting", 1)), refusal("Waitlist entry not found"));
  EXPECT_EQ(column("education_waitlist_entries", "version", id), "2");

  ASSERT_TRUE(set_status(id, "cancelled", 2));
  EXPECT_EQ(pipeline(student), "lead");
  EXPECT_EQ(failure_of(set_status(id, "waiting", 3)), refusal("Invalid waitlist status transition"));
  EXPECT_EQ(audit_rows("education.waitlist.status_changed"), 2);
}

TEST_F(EducationWaitlist, ClosingTheLastOpenEntryReturnsTheStudentToLead) {
  const std::string a = seed_group("A");
  const std::string b = seed_group("B");
  const std::string student = seed_student("Lina", "active", "waitlisted");
  const std::string first = seed_waitlist(student, a);
  const std::string second = seed_waitlist(student, b, "offered");
  ASSERT_TRUE(set_status(first, "declined", 1));
  EXPECT_EQ(pipeline(student), "waitlisted");
  ASSERT_TRUE(set_status(second, "cancelled", 1));
  EXPECT_EQ(pipeline(student), "lead");

  // A live enrolment elsewhere keeps the student waitlisted.
  const std::string busy = seed_student("Sami", "active", "waitlisted");
  seed_enrollment(busy, b, "trial");
  ASSERT_TRUE(set_status(seed_waitlist(busy, a), "declined", 1));
  EXPECT_EQ(pipeline(busy), "waitlisted");
  // Only a waitlisted student moves back.
  const std::string enrolled = seed_student("Rym", "active", "enrolled");
  ASSERT_TRUE(set_status(seed_waitlist(enrolled, a), "cancelled", 1));
  EXPECT_EQ(pipeline(enrolled), "enrolled");
}

TEST_F(EducationWaitlist, ListFiltersAndOrdersOldestFirst) {
  const std::string a = seed_group("A");
  const std::string b = seed_group("B");
  const std::string lina = seed_student("Lina");
  const std::string sami = seed_student("Sami");
  const std::string late = seed_waitlist(lina, a, "offered", "term", 1, 0, "2025-02-03", "2025-03-04T10:00:00+00:00");
  const std::string early = seed_waitlist(sami, b, "offered", "term", 1, 0, "2025-02-03", "2025-03-01T10:00:00+00:00");
  const std::string waiting = seed_waitlist(sami, a, "waiting", "term", 1, 0, "2025-02-03", "2025-03-02T10:00:00+00:00");
  const std::string closed = seed_waitlist(lina, b, "declined", "term", 1, 0, "2025-02-03", "2025-03-03T10:00:00+00:00");
  auto ids = [&](std::optional<std::string> group, std::optional<std::string> status) {
    auto list = db_education_list_waitlist(database(), group, status);
    EXPECT_TRUE(list) << list.error().message;
    std::vector<std::string> out;
    for (const auto& entry : list.value_or(std::vector<EducationWaitlistRecord>{})) out.push_back(entry.id);
    return out;
  };
  EXPECT_EQ(ids(std::nullopt, std::nullopt), (std::vector<std::string>{early, waiting, closed, late}));
  EXPECT_EQ(ids(std::nullopt, " offered "), (std::vector<std::string>{early, late}));
  EXPECT_EQ(ids(" " + a, ""), (std::vector<std::string>{waiting, late}));
  EXPECT_EQ(ids(b, "declined"), (std::vector<std::string>{closed}));
  EXPECT_TRUE(ids(std::nullopt, "Offered").empty());
  EXPECT_TRUE(ids("edu-group-missing", std::nullopt).empty());
  // An entry whose student row is gone is never listed.
  exec("PRAGMA foreign_keys=OFF; DELETE FROM education_students WHERE id='" + lina + "'; PRAGMA foreign_keys=ON");
  EXPECT_EQ(ids(std::nullopt, std::nullopt), (std::vector<std::string>{early, waiting}));
}

}  // namespace
}  // namespace pos::education
