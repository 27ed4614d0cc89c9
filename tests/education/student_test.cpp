// Students: creation with and without a guardian, detail edits, status and
// pipeline changes, through the write frame on a real database.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "education/fingerprint.hpp"
#include "education/student_store.hpp"
#include "education_test_support.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationStudents : public test::EducationTest {
 protected:
  static EducationStudentInput student(std::string name = "Lina Benali", std::string key = "create-1") {
    EducationStudentInput in;
    in.full_name = std::move(name);
    in.education_level = "Terminale";
    in.idempotency_key = std::move(key);
    return in;
  }
  Result<EducationStudentRecord> create(const EducationStudentInput& in) {
    return db_education_create_student(database(), in, actor());
  }
  Result<EducationStudentRecord> set_status(const std::string& id, std::string status, std::int64_t version,
                                            std::string key) {
    return db_education_update_student_status(database(),
                                              EducationStudentStatusInput{id, std::move(status), version, std::move(key)},
                                              actor());
  }
  Result<EducationStudentRecord> set_pipeline(const std::string& id, std::string status, std::int64_t version,
                                              std::string key) {
    return db_education_update_student_pipeline(
        database(), EducationStudentPipelineInput{id, std::move(status), version, std::move(key)}, actor());
  }
  std::int64_t students() { return scalar_int("SELECT COUNT(*) FROM education_students"); }
};

TEST(EducationStudentInputs, ReadWithDefaultsAndHashEveryKey) {
  auto in = json::from_text<EducationStudentInput>(R"({"education_level":"L","full_name":"A","idempotency_key":"k"})");
  ASSERT_TRUE(in) << in.error().message;
  EXPECT_EQ(in->pipeline_status, "enrolled");
  EXPECT_FALSE(in->guardian.has_value());
  // Every key enters the fingerprint, sorted, the absent guardian as null.
  EXPECT_EQ(json::to_text(json::to_value(*in)),
            R"({"birth_date":"","education_level":"L","full_name":"A","guardian":null,"idempotency_key":"k",)"
            R"("institution":"","notes":"","phone":"","pipeline_status":"enrolled","source":"","stream":""})");
  auto with_null = json::from_text<EducationStudentInput>(
      R"({"education_level":"L","full_name":"A","idempotency_key":"k","guardian":null})");
  ASSERT_TRUE(with_null);
  EXPECT_EQ(request_hash(*with_null), request_hash(*in));
  auto positional = json::from_text<EducationStudentInput>(
      R"({"education_level":"L","full_name":"A","idempotency_key":"k","guardian":["G","father","06"]})");
  ASSERT_TRUE(positional) << positional.error().message;
  EXPECT_EQ(positional->guardian, (EducationGuardianInput{"G", "father", "06", "", ""}));
  EXPECT_NE(request_hash(*positional), request_hash(*in));
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : {
           Case{R"({"education_level":"L","full_name":"A","idempotency_key":"k","guardian":"x"})",
                "invalid type: string \"x\", expected struct EducationGuardianInput"},
           Case{R"({"education_level":"L","full_name":"A","idempotency_key":"k","guardian":{}})",
                "missing field `full_name`"},
           Case{R"({"education_level":"L","full_name":"A","idempotency_key":"k","phone":null})",
                "invalid type: null, expected a string"},
           Case{R"({"education_level":"L","full_name":"A"})", "missing field `idempotency_key`"},
       }) {
    auto read = json::from_text<EducationStudentInput>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_TRUE(read.error().message.starts_with(c.error)) << read.error().message;
  }
  // The positional upsert may leave the guardian id out, not what follows it.
  auto upsert = json::from_text<EducationGuardianUpsertInput>(R"(["s"])");
  ASSERT_FALSE(upsert);
  EXPECT_TRUE(upsert.error().message.starts_with(
      "invalid length 2, expected struct EducationGuardianUpsertInput with 9 elements"))
      << upsert.error().message;
}

TEST_F(EducationStudents, CreationNumbersTrimsAndAudits) {
  EducationStudentInput in = student("  Lina Benali ");
  in.birth_date = "2008-05-17";
  in.notes = " likes maths ";
  in.source = "Facebook";
  auto created = create(in);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ(created->student_number, "STU-000001");
  EXPECT_EQ(created->full_name, "Lina Benali");
  EXPECT_EQ(created->notes, "likes maths");
  EXPECT_EQ(created->status, "active");
  EXPECT_EQ(created->pipeline_status, "enrolled");
  EXPECT_EQ(created->source, "Facebook");
  EXPECT_EQ(created->guardian_name, "");
  EXPECT_EQ(created->version, 1);
  EXPECT_EQ(created->created_at, "2025-03-04T09:15:02.123+00:00");
  EXPECT_EQ(created->updated_at, created->created_at);
  EXPECT_TRUE(created->id.starts_with("edu-student-"));
  EXPECT_EQ(scalar_int("SELECT created_by_user_id FROM education_students"), user_id_);
  EXPECT_EQ(text("SELECT details || '|' || user || '|' || entity_type || '|' || entity_id FROM audit_log WHERE "
                 "action='education.student.created'"),
            R"({"student_number":"STU-000001"}|Nadia Admin|education_student|)" + created->id);
  // The new value is the input exactly as received, untrimmed, guardian null.
  EXPECT_EQ(text("SELECT json_extract(new_value, '$.full_name') || '|' || json_type(new_value, '$.guardian') FROM "
                 "audit_log WHERE action='education.student.created'"),
            "  Lina Benali |null");
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations"),
            R"({"student_id":")" + created->id + R"("})");

  // Numbers follow the highest row number and grow past six digits.
  exec("UPDATE education_students SET rowid=999999");
  auto next = create(student("Sami", "create-2"));
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->student_number, "STU-1000000");
}

TEST_F(EducationStudents, CreationRefusesFieldsInCheckOrder) {
  using Edit = std::function<void(EducationStudentInput&)>;
  struct Case {
    const char* what;
    Edit edit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"blank name first", [](auto& in) { in.full_name = " "; in.education_level = ""; }, "Student name is required"},
      {"long name", [](auto& in) { in.full_name = std::string(161, 'n'); }, "Student name is too long"},
      {"level before birth date", [](auto& in) { in.education_level = ""; in.birth_date = "bad"; },
       "Education level is required"},
      {"long level", [](auto& in) { in.education_level = std::string(101, 'l'); }, "Education level is too long"},
      {"one-digit month", [](auto& in) { in.birth_date = "2008-5-17"; }, "Birth date must use YYYY-MM-DD"},
      {"impossible day", [](auto& in) { in.birth_date = "2009-02-29"; }, "Birth date must use YYYY-MM-DD"},
      {"long birth date", [](auto& in) { in.birth_date = "2008-05-170"; }, "Birth date is too long"},
      {"institution", [](auto& in) { in.institution = std::string(161, 'i'); }, "Institution is too long"},
      {"stream", [](auto& in) { in.stream = std::string(101, 's'); }, "Stream is too long"},
      {"phone", [](auto& in) { in.phone = std::string(41, '0'); }, "Phone is too long"},
      {"notes", [](auto& in) { in.notes = std::string(2001, 'x'); }, "Notes is too long"},
      {"source before pipeline", [](auto& in) { in.source = std::string(121, 's'); in.pipeline_status = "x"; },
       "Source is too long"},
      {"capital pipeline", [](auto& in) { in.pipeline_status = "Lead"; }, "Unsupported pipeline status"},
      {"blank pipeline", [](auto& in) { in.pipeline_status = "  "; }, "Pipeline status is required"},
      {"key of spaces", [](auto& in) { in.idempotency_key = "  "; }, "Idempotency key is required"},
  };
  for (const Case& c : cases) {
    EducationStudentInput in = student();
    c.edit(in);
    EXPECT_EQ(failure_of(create(in)), refusal(c.message)) << c.what;
  }
  EXPECT_EQ(students(), 0);
  // Edge lengths and a trimmed pipeline value pass.
  EducationStudentInput in = student(std::string(160, 'n'));
  in.notes = std::string(2000, 'x');
  in.pipeline_status = " lead ";
  auto created = create(in);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ(created->pipeline_status, "lead");
}

TEST_F(EducationStudents, GuardianIsMatchedByPhoneOrRolledBackWithTheStudent) {
  exec("INSERT INTO education_guardians(id,full_name,relationship,phone,whatsapp_phone,email,created_at,updated_at) "
       "VALUES ('g-old','Old Name','uncle','05AB-77','','old@x','t','t'),"
       "       ('g-twin','Twin','aunt','05ab-77','','','t','t')");
  EducationStudentInput in = student();
  in.guardian = EducationGuardianInput{" Karim Benali ", "father", "05ab-77", "0611", "k@x"};
  auto created = create(in);
  ASSERT_TRUE(created) << created.error().message;
  // The oldest of the matching rows takes the new details; its phone stays.
  EXPECT_EQ(text("SELECT full_name||'|'||relationship||'|'||phone||'|'||whatsapp_phone||'|'||email||'|'||version "
                 "FROM education_guardians WHERE id='g-old'"),
            "Karim Benali|father|05AB-77|0611|k@x|1");
  EXPECT_EQ(text("SELECT full_name FROM education_guardians WHERE id='g-twin'"), "Twin");
  EXPECT_EQ(text("SELECT guardian_id||'|'||is_primary||'|'||receives_financial_notices FROM "
                 "education_student_guardians"),
            "g-old|1|1");
  EXPECT_EQ(created->guardian_name, "Karim Benali");
  EXPECT_EQ(created->guardian_phone, "05AB-77");

  // A new phone creates a guardian; a refused guardian takes the student
  // (and its number) back with it.
  EducationStudentInput second = student("Sami", "create-2");
  second.guardian = EducationGuardianInput{"Mouna", " ", "0700", "", ""};
  EXPECT_EQ(failure_of(create(second)), refusal("Relationship is required"));
  EXPECT_EQ(students(), 1);
  second.guardian->relationship = "mother";
  auto sami = create(second);
  ASSERT_TRUE(sami) << sami.error().message;
  EXPECT_EQ(sami->student_number, "STU-000002");
  EXPECT_EQ(sami->guardian_phone, "0700");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_guardians"), 3);
}

TEST_F(EducationStudents, CreationReplayAnswersTheStudentAsItIsNow) {
  auto created = create(student());
  ASSERT_TRUE(created) << created.error().message;
  auto edited = db_education_update_student(
      database(), EducationStudentUpdateInput{created->id, "Lina B.", "", "", "Terminale", "", "", "", 1}, actor());
  ASSERT_TRUE(edited) << edited.error().message;
  auto replay = create(student());
  ASSERT_TRUE(replay) << replay.error().message;
  EXPECT_EQ(replay->full_name, "Lina B.");
  EXPECT_EQ(replay->version, 2);
  EXPECT_EQ(students(), 1);
  EXPECT_EQ(audit_rows("education.student.created"), 1);
  EXPECT_EQ(failure_of(create(student("Lina Benali "))), refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
  // The same key for another kind of write is refused as well.
  EXPECT_EQ(failure_of(set_status(created->id, "paused", 2, "create-1")),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));

  exec("UPDATE education_idempotency_operations SET result_json='{\"student_id\":7}'");
  EXPECT_EQ(failure_of(create(student())), refusal("Stored student result is invalid"));
  exec("UPDATE education_idempotency_operations SET result_json='{\"student_id\":\"gone\"}'");
  EXPECT_EQ(failure_of(create(student())), refusal("Stored student no longer exists"));
}

TEST_F(EducationStudents, DetailEditGuardsVersionAndArchive) {
  const std::string id = seed_student("Lina", "active", "lead");
  exec("UPDATE education_students SET source='Flyer'");
  EducationStudentUpdateInput in{id, " Lina Benali ", "2008-05-17", "Lycee", "Terminale", "S", "0612", "", 1};
  auto edited = db_education_update_student(database(), in, actor());
  ASSERT_TRUE(edited) << edited.error().message;
  EXPECT_EQ(edited->full_name, "Lina Benali");
  EXPECT_EQ(edited->version, 2);
  EXPECT_EQ(edited->pipeline_status, "lead");  // the edit leaves pipeline and source alone
  EXPECT_EQ(edited->source, "Flyer");
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.student.updated'"),
            R"({"student_id":")" + id + R"("})");
  // Stale version, unknown id, archived student: the conflict code, nothing changed.
  EXPECT_EQ(failure_of(db_education_update_student(database(), in, actor())), refusal(kStudentConflict));
  in.expected_version = 2;
  in.id = "missing";
  EXPECT_EQ(failure_of(db_education_update_student(database(), in, actor())), refusal(kStudentConflict));
  in.id = id;
  exec("UPDATE education_students SET status='archived'");
  EXPECT_EQ(failure_of(db_education_update_student(database(), in, actor())), refusal(kStudentConflict));
  in.full_name = "";
  EXPECT_EQ(failure_of(db_education_update_student(database(), in, actor())), refusal("Student name is required"));
  EXPECT_EQ(scalar_int("SELECT version FROM education_students"), 2);
  EXPECT_EQ(audit_rows("education.student.updated"), 1);
}

TEST_F(EducationStudents, StatusTransitionsFollowTheTable) {
  struct Case {
    const char* from;
    const char* to;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"active", "paused", true},     {"active", "completed", true},   {"active", "archived", true},
      {"paused", "active", true},     {"paused", "completed", true},   {"paused", "archived", true},
      {"completed", "archived", true}, {"completed", "active", false}, {"completed", "paused", false},
      {"archived", "active", false},  {"archived", "completed", false}, {"archived", "archived", true},
      {"active", "active", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = seed_student("S" + std::to_string(n), c.from);
    auto changed = set_status(id, c.to, 1, "status-" + std::to_string(n++));
    if (!c.ok) {
      EXPECT_EQ(failure_of(changed), refusal("Invalid student status transition")) << c.from << "->" << c.to;
      continue;
    }
    ASSERT_TRUE(changed) << c.from << "->" << c.to << ": " << changed.error().message;
    EXPECT_EQ(changed->status, c.to);
    EXPECT_EQ(changed->version, 2) << c.from << "->" << c.to;
  }
  // Keeping the status is still a versioned, audited change.
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.student.status_changed' AND "
                 "details LIKE '%\"from\":\"active\",\"to\":\"active\"%'"),
            R"({"from":"active","to":"active"})");
  const std::string id = seed_student("Other");
  EXPECT_EQ(failure_of(set_status(id, "Active", 1, "s-x")), refusal("Unsupported student status"));
  EXPECT_EQ(failure_of(set_status("missing", "paused", 1, "s-y")), refusal("Student not found"));
  EXPECT_EQ(failure_of(set_status(id, "paused", 3, "s-z")), refusal(kStudentConflict));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_idempotency_operations WHERE idempotency_key LIKE 's-%'"), 0);
  // A replay answers the current record; a broken stored result is reported.
  ASSERT_TRUE(set_status(id, " paused ", 1, "s-z"));
  auto replay = set_status(id, " paused ", 1, "s-z");
  ASSERT_TRUE(replay) << replay.error().message;
  EXPECT_EQ(replay->version, 2);
  exec("UPDATE education_idempotency_operations SET result_json='[' WHERE idempotency_key='s-z'");
  EXPECT_EQ(failure_of(set_status(id, " paused ", 1, "s-z")), refusal("Stored student status result is invalid"));
}

TEST_F(EducationStudents, PipelineTransitionsFollowTheTable) {
  const std::vector<std::string> all = {"lead", "trial_booked", "trial_attended", "enrolled", "waitlisted", "lost"};
  const std::map<std::string, std::set<std::string>> allowed = {
      {"lead", {"trial_booked", "trial_attended", "enrolled", "waitlisted", "lost"}},
      {"trial_booked", {"trial_attended", "enrolled", "waitlisted", "lost"}},
      {"trial_attended", {"enrolled", "waitlisted", "lost"}},
      {"enrolled", {"waitlisted", "lost"}},
      {"waitlisted", {"trial_booked", "enrolled", "lost"}},
      {"lost", {"lead"}},
  };
  // The pure table, every pair.
  for (const auto& from : all)
    for (const auto& to : all)
      EXPECT_EQ(is_allowed_pipeline_transition(from, to), from == to || allowed.at(from).contains(to))
          << from << "->" << to;
  // Through the write: a refused move, a move back from lost, staying lost.
  struct Case {
    const char* from;
    const char* to;
    std::string failure;
  };
  int n = 0;
  for (const Case& c : {Case{"enrolled", "lead", "Invalid pipeline transition"},
                        Case{"lost", "enrolled", "Invalid pipeline transition"}, Case{"lost", "lead", ""},
                        Case{"lost", "lost", ""}, Case{"waitlisted", "trial_booked", ""}}) {
    const std::string id = seed_student("P" + std::to_string(n), "archived", c.from);
    auto changed = set_pipeline(id, c.to, 1, "pipe-" + std::to_string(n++));
    if (!c.failure.empty()) {
      EXPECT_EQ(failure_of(changed), refusal(c.failure)) << c.from << "->" << c.to;
      continue;
    }
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_EQ(changed->pipeline_status, c.to);
    EXPECT_EQ(changed->status, "archived");  // the administrative status is not looked at
    EXPECT_EQ(changed->version, 2);
  }
  EXPECT_EQ(text("SELECT result_json FROM education_idempotency_operations WHERE idempotency_key='pipe-2'"),
            R"({"pipeline_status":"lead","student_id":")" +
                text("SELECT id FROM education_students WHERE full_name='P2'") + R"("})");
  EXPECT_EQ(failure_of(set_pipeline("x", "Lead", 1, "p-x")), refusal("Unsupported pipeline status"));
  EXPECT_EQ(failure_of(set_pipeline("x", "lead", 1, "p-x")), refusal("Student not found"));
}

}  // namespace
}  // namespace pos::education
