// The education commands through the dispatcher: each command's permission
// key, the two "either" guards, argument refusals before any guard, the
// teacher scope, and the family events after committed changes.
#include <gtest/gtest.h>

#include "education_commands_test_support.hpp"

namespace pos::test {
namespace {

struct GuardCase {
  const char* name;
  const char* key;  // the key named in the refusal; empty for the "either" guards
  const char* body;
};

const char* kGroupInput =
    R"({"name":"G","subject":"S","education_level":"L","capacity":5,"start_date":"2026-03-01","end_date":"2026-04-01",)"
    R"("billing_mode":"monthly","fee_amount_cents":0,"schedule":[{"weekday":2,"start_time":"09:00","end_time":"10:00"}])";

const GuardCase kGuardCases[] = {
    {"education_create_student", "education.students.manage",
     R"({"input":{"full_name":"A","education_level":"L","idempotency_key":"k"}})"},
    {"education_update_student", "education.students.manage",
     R"({"input":{"id":"x","full_name":"A","education_level":"L","expected_version":1}})"},
    {"education_update_student_status", "education.students.manage",
     R"({"input":{"student_id":"x","status":"paused","expected_version":1,"idempotency_key":"k"}})"},
    {"education_update_student_pipeline", "education.students.manage",
     R"({"input":{"student_id":"x","pipeline_status":"lost","expected_version":1,"idempotency_key":"k"}})"},
    {"education_upsert_guardian", "education.students.manage",
     R"({"input":{"student_id":"x","full_name":"P","relationship":"father","phone":"1","is_primary":true,"idempotency_key":"k"}})"},
    {"education_get_student", "education.students.view", R"({"studentId":"x"})"},
    {"education_list_students", "education.students.view", R"({"limit":10})"},
    {"education_create_group", "education.groups.manage", nullptr},
    {"education_update_group", "education.groups.manage", nullptr},
    {"education_update_group_status", "education.groups.manage",
     R"({"input":{"group_id":"x","status":"active","expected_version":1,"idempotency_key":"k"}})"},
    {"education_list_groups", "education.groups.view", "{}"},
    {"education_get_group_detail", "education.groups.view", R"({"groupId":"x"})"},
    {"education_generate_sessions", "education.groups.manage",
     R"({"dateFrom":"2026-03-02","dateTo":"2026-03-03","idempotencyKey":"k"})"},
    {"education_list_sessions", "education.sessions.view", R"({"date":"2026-03-02"})"},
    {"education_update_session", "",
     R"({"input":{"session_id":"x","session_date":"2026-03-02","start_time":"09:00","end_time":"10:00","status":"scheduled","expected_version":1,"idempotency_key":"k"}})"},
    {"education_update_session_status", "education.attendance.manage",
     R"({"input":{"session_id":"x","status":"held","expected_version":1,"idempotency_key":"k"}})"},
    {"education_get_roster", "education.attendance.manage", R"({"sessionId":"x"})"},
    {"education_save_attendance", "education.attendance.manage",
     R"({"input":{"session_id":"x","session_expected_version":1,"entries":[{"enrollment_id":"e","status":"present"}],"idempotency_key":"k"}})"},
    {"education_list_absence_notices", "education.attendance.manage", R"({"sessionId":"x","enrollmentIds":["e"]})"},
    {"education_create_enrollment", "education.enrollments.manage",
     R"({"input":{"student_id":"x","group_id":"g","start_date":"2026-03-02","billing_mode":"monthly","agreed_fee_cents":0,"first_due_date":"2026-03-02","idempotency_key":"k"}})"},
    {"education_update_enrollment_status", "education.enrollments.manage",
     R"({"input":{"enrollment_id":"x","status":"paused","expected_version":1,"idempotency_key":"k"}})"},
    {"education_transfer_enrollment", "education.enrollments.manage",
     R"({"input":{"enrollment_id":"x","target_group_id":"g","start_date":"2026-03-02","expected_version":1,"idempotency_key":"k"}})"},
    {"education_list_enrollments", "education.students.view", "{}"},
    {"education_add_to_waitlist", "education.enrollments.manage",
     R"({"input":{"group_id":"g","student_id":"x","preferred_start_date":"2026-03-02","billing_mode":"monthly","agreed_fee_cents":0,"idempotency_key":"k"}})"},
    {"education_list_waitlist", "education.groups.view", "{}"},
    {"education_update_waitlist_status", "education.enrollments.manage",
     R"({"input":{"waitlist_id":"x","status":"offered","expected_version":1,"idempotency_key":"k"}})"},
    {"education_convert_waitlist", "education.enrollments.manage",
     R"({"input":{"waitlist_id":"x","first_due_date":"2026-03-02","expected_version":1,"idempotency_key":"k"}})"},
    {"education_get_student_detail", "education.students.view", R"({"studentId":"x"})"},
    {"education_preview_import", "", R"({"csvText":"student_full_name,education_level\nA,L\n"})"},
    {"education_commit_import", "education.students.manage", R"({"input":{"rows":[],"idempotency_key":"k"}})"},
    {"education_overview", "education.sessions.view", R"({"asOfDate":"2026-03-02"})"},
    {"education_attendance_report", "education.sessions.view", R"({"dateFrom":"2026-03-01","dateTo":"2026-03-31"})"},
    {"education_teacher_workload", "education.sessions.view", R"({"dateFrom":"2026-03-01","dateTo":"2026-03-31"})"},
    {"education_list_exceptions", "education.sessions.view", R"({"asOfDate":"2026-03-02"})"},
    {"education_create_charge", "education.fees.manage",
     R"({"input":{"student_id":"x","description":"Fee","due_date":"2026-03-02","amount_cents":100,"idempotency_key":"k"}})"},
    {"education_void_charge", "education.fees.manage",
     R"({"input":{"charge_id":"x","reason":"r","expected_version":1,"idempotency_key":"k"}})"},
    {"education_list_charges", "education.fees.view", R"({"limit":10})"},
    {"education_list_student_charges", "education.fees.view", R"({"studentId":"x"})"},
    {"education_list_family_open_charges", "education.fees.view", R"({"studentId":"x"})"},
    {"education_preview_charge_run", "education.fees.view", R"({"asOfDate":"2026-03-02"})"},
    {"education_run_charge_generation", "education.fees.manage", R"({"input":{"as_of_date":"2026-03-02","idempotency_key":"k"}})"},
    {"education_post_payment", "education.payments.collect",
     R"({"input":{"student_id":"x","amount_cents":100,"payment_method":"cash","allocations":[{"charge_id":"c","amount_cents":100}],"idempotency_key":"k"}})"},
    {"education_reverse_payment", "education.payments.reverse",
     R"({"input":{"payment_id":"x","reason":"r","expected_version":1,"idempotency_key":"k"}})"},
    {"education_get_payment", "education.fees.view", R"({"paymentId":"x"})"},
    {"education_list_payments", "education.fees.view", R"({"limit":10})"},
    {"education_get_account_statement", "education.fees.view", R"({"studentId":"x"})"},
    {"education_list_overdue_accounts", "education.fees.view", "{}"},
    {"education_finance_report", "education.fees.view", R"({"dateFrom":"2026-03-01","dateTo":"2026-03-31"})"},
    {"education_send_fee_reminder", "education.fees.view", R"({"studentId":"x"})"},
};

std::string body_of(const GuardCase& c) {
  if (c.body) return c.body;
  if (std::string_view(c.name) == "education_create_group")
    return std::string(R"({"input":)") + kGroupInput + R"(,"idempotency_key":"k"}})";
  return std::string(R"({"input":)") + kGroupInput + R"(,"id":"x","expected_version":1}})";
}

using EducationGuardTest = EducationCommandsTest;

TEST_F(EducationGuardTest, EveryCommandRefusesARoleWithoutItsKeyAndPassesAdmin) {
  EXPECT_EQ(std::size(kGuardCases), 49u);
  sign_in("Nobody", "no_such_role");
  const auto students_before = scalar_int("SELECT COUNT(*) FROM education_students");
  std::int64_t denied = 0;
  for (const auto& c : kGuardCases) {
    const std::string expected =
        *c.key ? std::string("ERR: Permission denied: ") + c.key : std::string("ERR: Permission denied");
    EXPECT_EQ(call_text(c.name, body_of(c)), expected) << c.name;
    EXPECT_EQ(denied_rows(), ++denied) << c.name;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_students"), students_before);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_groups"), 0);

  sign_in("Owner", "admin");
  for (const auto& c : kGuardCases) {
    const auto answer = call_text(c.name, body_of(c));
    EXPECT_EQ(answer.rfind("ERR: Permission denied", 0), std::string::npos) << c.name << " " << answer;
    EXPECT_EQ(answer.rfind("ERR: invalid args", 0), std::string::npos) << c.name << " " << answer;
  }
  EXPECT_EQ(denied_rows(), denied);
}

TEST_F(EducationGuardTest, EitherGuardsTakeEitherKeyAndNameBothWhenRefusing) {
  const auto user = sign_in("Clerk", "no_such_role");
  const std::string update = R"({"input":{"session_id":"missing","session_date":"2026-03-02","start_time":"09:00",)"
                             R"("end_time":"10:00","status":"scheduled","expected_version":1,"idempotency_key":"k"}})";
  EXPECT_EQ(call_text("education_update_session", update), "ERR: Permission denied");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied' AND details LIKE "
                       "'%education.attendance.manage OR education.groups.manage%'"),
            1);
  set_override(user.id, "education.groups.manage", true);
  EXPECT_EQ(call_text("education_update_session", update), "ERR: Invalid parameter name: Session not found");
  set_override(user.id, "education.groups.manage", false);
  set_override(user.id, "education.attendance.manage", true);
  EXPECT_EQ(call_text("education_update_session", update), "ERR: Invalid parameter name: Session not found");
}

TEST_F(EducationGuardTest, PreviewTakesEitherStudentKey) {
  const auto user = sign_in("Clerk", "no_such_role");
  const std::string body = R"({"csvText":"student_full_name,education_level\nAmina,Lycee\n"})";
  EXPECT_EQ(call_text("education_preview_import", body), "ERR: Permission denied");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied' AND details LIKE "
                       "'%education.students.view OR education.students.manage%'"),
            1);
  set_override(user.id, "education.students.manage", true);
  EXPECT_EQ(number(ok("education_preview_import", body), "ok_count"), 1);
  EXPECT_EQ(call_text("education_commit_import", R"({"input":{"rows":[],"idempotency_key":"k"}})"),
            "ERR: Invalid parameter name: Import requires at least one row");
}

TEST_F(EducationGuardTest, ArgumentsAreReadBeforeAnyGuard) {
  // Nobody signed in: the argument text still comes first, with no audit row.
  EXPECT_EQ(call_text("education_create_student", "{}"),
            "ERR: invalid args `input` for command `education_create_student`: command education_create_student "
            "missing required key input");
  EXPECT_EQ(call_text("education_list_students", R"({"limit":20.5})").rfind(
                "ERR: invalid args `limit` for command `education_list_students`: ", 0),
            0u);
  EXPECT_EQ(call_text("education_list_students", R"({"limit":5,"query":7})").rfind(
                "ERR: invalid args `query` for command `education_list_students`: ", 0),
            0u);
  EXPECT_EQ(call_text("education_list_students", R"({"limit":5,"query":null})"), "ERR: Authentication required");
  EXPECT_EQ(denied_rows(), 0);
  sign_in("Owner", "admin");
  EXPECT_EQ(call_text("education_get_student", R"({"studentId":"nobody"})"), "null");
  EXPECT_EQ(call_text("education_get_group_detail", R"({"groupId":"nobody"})"), "null");
  EXPECT_EQ(call_text("education_update_student",
                      R"({"input":{"id":"nobody","full_name":"A","education_level":"L","expected_version":1}})"),
            "ERR: Invalid parameter name: EDUCATION_STUDENT_CONFLICT");
}

TEST_F(EducationGuardTest, ListDefaultsAndClamps) {
  sign_in("Owner", "admin");
  for (int i = 0; i < 3; ++i)
    ok("education_create_student", R"({"input":{"full_name":"S)" + std::to_string(i) +
                                       R"(","education_level":"L","idempotency_key":"k)" + std::to_string(i) + "\"}}");
  const auto page = ok("education_list_students", R"({"limit":-3})");
  EXPECT_EQ(page.get("students")->as_array().size(), 1u);
  EXPECT_EQ(number(page, "total_matching"), 3);
  const auto groups = ok("education_list_groups", "{}");
  EXPECT_EQ(number(groups, "total_matching"), 0);
  EXPECT_TRUE(groups.get("next_before_id")->is_null());
}

using EducationScopeTest = EducationCommandsTest;

TEST_F(EducationScopeTest, ATeacherSeesAndChangesOnlyOwnSessions) {
  build_centre();
  const auto other = sign_in("Karim", "teacher");
  for (const char* key : {"education.sessions.view", "education.attendance.manage"})
    set_override(other.id, key, true);
  EXPECT_EQ(call_text("education_list_sessions", R"({"date":"2026-03-02"})"), "[]");
  EXPECT_EQ(call_text("education_get_roster", R"({"sessionId":")" + session_id_ + "\"}"), "[]");
  EXPECT_EQ(call_text("education_list_absence_notices",
                      R"({"sessionId":")" + session_id_ + R"(","enrollmentIds":[")" + enrollment_ids_[0] + "\"]}"),
            "[]");
  EXPECT_EQ(call_text("education_save_attendance",
                      R"({"input":{"session_id":")" + session_id_ + R"(","session_expected_version":1,"entries":[)"
                          R"({"enrollment_id":")" + enrollment_ids_[0] + R"(","status":"absent"}],"idempotency_key":"t1"}})"),
            "ERR: Invalid parameter name: Teacher is not assigned to this session");
  EXPECT_TRUE(events().empty());

  // "Teacher" with a capital letter is not in the scope.
  const auto capital = sign_in("Nadia", "Teacher");
  set_override(capital.id, "education.sessions.view", true);
  EXPECT_EQ(ok("education_list_sessions", R"({"date":"2026-03-02"})").as_array().size(), 1u);

  session_.set(teacher_);
  for (const char* key : {"education.sessions.view", "education.attendance.manage"})
    set_override(teacher_.id, key, true);
  EXPECT_EQ(ok("education_list_sessions", R"({"date":"2026-03-02"})").as_array().size(), 1u);
  EXPECT_EQ(ok("education_get_roster", R"({"sessionId":")" + session_id_ + "\"}").as_array().size(), 3u);
  EXPECT_EQ(ok("education_list_absence_notices",
               R"({"sessionId":")" + session_id_ + R"(","enrollmentIds":[")" + enrollment_ids_[0] + "\"]}")
                .as_array()
                .size(),
            1u);
  EXPECT_EQ(call_text("education_update_session_status",
                      R"({"input":{"session_id":")" + session_id_ +
                          R"(","status":"cancelled_center","expected_version":1,"idempotency_key":"t2"}})"),
            "ERR: Invalid parameter name: Teachers cannot cancel sessions on behalf of the center");
}

using EducationEventTest = EducationCommandsTest;

TEST_F(EducationEventTest, AttendanceSendsOneAbsenceEventPerAbsentStudent) {
  build_centre();
  const auto save = [&](const std::string& statuses_json, const std::string& key, std::int64_t version) {
    return call_text("education_save_attendance", R"({"input":{"session_id":")" + session_id_ +
                                                      R"(","session_expected_version":)" + std::to_string(version) +
                                                      R"(,"entries":)" + statuses_json + R"(,"idempotency_key":")" +
                                                      key + "\"}}");
  };
  const auto entry = [&](int i, const char* status) {
    return R"({"enrollment_id":")" + enrollment_ids_[i] + R"(","status":")" + status + "\"}";
  };
  const std::string mixed = "[" + entry(0, "absent") + "," + entry(1, "late") + "," + entry(2, "present") + "]";
  // A refused save (stale session version) sends nothing.
  EXPECT_EQ(save(mixed, "a0", 7), "ERR: Invalid parameter name: EDUCATION_SESSION_CONFLICT");
  EXPECT_TRUE(events().empty());

  EXPECT_EQ(save(mixed, "a1", 1), "3");
  const std::string expected = R"(education.absence|student="Sara"|guardian="Parent of Sara"|group="Maths 1")"
                               R"(|session_date="2026-03-02"|session_time="09:00"|enrollment_id=")" +
                               enrollment_ids_[0] + "\"";
  EXPECT_EQ(events(), std::vector<std::string>{expected});

  // A replay answers again and tells the families again.
  EXPECT_EQ(save(mixed, "a1", 1), "3");
  EXPECT_EQ(events().size(), 2u);

  // Nobody absent: no event. (New marks need their versions now.)
  clear_events();
  exec("DELETE FROM education_attendance");
  EXPECT_EQ(save("[" + entry(1, "present") + "]", "a2", session_version()), "1");
  EXPECT_TRUE(events().empty());
}

TEST_F(EducationEventTest, SessionChangesSendScheduleEventsOnlyWhenFlaggedOrCancelled) {
  build_centre();
  const auto edit = [&](const std::string& room, const std::string& status, const std::string& key,
                        const std::string& extra = "") {
    return call_text("education_update_session",
                     R"({"input":{"session_id":")" + session_id_ + R"(","session_date":"2026-03-02","start_time":"09:00",)"
                     R"("end_time":"10:00","teacher_user_id":)" + std::to_string(teacher_.id) +
                         R"(,"teacher_name":"Amal","room":")" + room + R"(","status":")" + status +
                         R"(","expected_version":)" + std::to_string(session_version()) + extra +
                         R"(,"idempotency_key":")" + key + "\"}}");
  };
  // Nothing changed: no event.
  EXPECT_EQ(edit("B2", "scheduled", "u0").rfind("ERR", 0), std::string::npos);
  EXPECT_TRUE(events().empty());
  // Room only: one event with the unchanged status.
  EXPECT_EQ(edit("C1", "scheduled", "u1").rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(events(), std::vector<std::string>{
                          R"(education.schedule_change|group="Maths 1"|session_date="2026-03-02"|session_time="09:00")"
                          R"(|status="scheduled"|room="C1"|teacher="Amal"|session_id=")" +
                          session_id_ + "\""});
  clear_events();
  const auto status = [&](const std::string& to, const std::string& key) {
    return call_text("education_update_session_status", R"({"input":{"session_id":")" + session_id_ +
                                                            R"(","status":")" + to + R"(","expected_version":)" +
                                                            std::to_string(session_version()) +
                                                            R"(,"idempotency_key":")" + key + "\"}}");
  };
  EXPECT_EQ(status("held", "s1").rfind("ERR", 0), std::string::npos);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(status("completed", "s2").rfind("ERR", 0), std::string::npos);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(status("scheduled", "s3"), "ERR: Invalid parameter name: Invalid session status transition");
  EXPECT_TRUE(events().empty());
}

TEST_F(EducationEventTest, ACancellationByStatusSendsOneEvent) {
  build_centre();
  const auto answer = call_text("education_update_session_status",
                                R"({"input":{"session_id":")" + session_id_ +
                                    R"(","status":"cancelled_teacher","expected_version":1,"idempotency_key":"c1"}})");
  EXPECT_EQ(answer, "2");
  ASSERT_EQ(events().size(), 1u);
  EXPECT_NE(events()[0].find(R"(|status="cancelled_teacher"|)"), std::string::npos) << events()[0];
}

}  // namespace
}  // namespace pos::test

namespace pos::test {
namespace {

using EducationFeeEventTest = EducationCommandsTest;

TEST_F(EducationFeeEventTest, AReminderTellsTheFamilyInTheShopsCurrency) {
  sign_in("Owner", "admin");
  const auto student = ok("education_create_student",
                          R"({"input":{"full_name":"Sara","education_level":"Lycee","idempotency_key":"s1",)"
                          R"("guardian":{"full_name":"Nadia","relationship":"mother","phone":"0600"}}})");
  const auto id = text(student, "id");
  ok("education_create_charge", R"({"input":{"student_id":")" + id +
                                    R"(","description":"February","due_date":"2026-02-01","amount_cents":150050,"idempotency_key":"c1"}})");
  const std::string body = R"({"studentId":")" + id + "\"}";
  const auto notice = ok("education_send_fee_reminder", body);
  EXPECT_EQ(text(notice, "kind"), "fee_overdue");
  EXPECT_EQ(events(), std::vector<std::string>{R"(education.fee_overdue|student="Sara"|guardian="Nadia"|balance=1500.5)"
                                               R"(|currency="MAD"|oldest_due_date="2026-02-01"|student_id=")" + id + "\""});
  exec("INSERT INTO settings (key, value) VALUES ('currency_code', '')");
  clear_events();
  ok("education_send_fee_reminder", body);
  ASSERT_EQ(events().size(), 1u);
  EXPECT_NE(events()[0].find(R"(|currency=""|)"), std::string::npos) << events()[0];
  EXPECT_NE(text(ok("education_send_fee_reminder", body), "message_plain").find("1500.50  est en retard"), std::string::npos);

  // A student with nothing open: refused, nothing sent.
  clear_events();
  const auto other = text(ok("education_create_student",
                             R"({"input":{"full_name":"Lina","education_level":"Lycee","idempotency_key":"s2"}})"),
                          "id");
  EXPECT_EQ(call_text("education_send_fee_reminder", R"({"studentId":")" + other + "\"}"),
            "ERR: Invalid parameter name: Student has no open balance");
  EXPECT_TRUE(events().empty());
}

TEST_F(EducationFeeEventTest, BillingExceptionsOnlyForFeeViewersOutsideTheTeacherScope) {
  sign_in("Owner", "admin");
  const auto id = text(ok("education_create_student",
                          R"({"input":{"full_name":"Sara","education_level":"Lycee","idempotency_key":"s1"}})"),
                       "id");
  ok("education_create_charge", R"({"input":{"student_id":")" + id +
                                    R"(","description":"Fee","due_date":"2026-02-01","amount_cents":1000,"idempotency_key":"c1"}})");
  const auto has_billing = [&] {
    return call_text("education_list_exceptions", R"({"asOfDate":"2026-03-01"})").find("overdue_pressure") !=
           std::string::npos;
  };
  EXPECT_TRUE(has_billing());
  const auto clerk = sign_in("Clerk", "no_such_role");
  set_override(clerk.id, "education.sessions.view", true);
  const auto denied = denied_rows();
  EXPECT_FALSE(has_billing());
  EXPECT_EQ(denied_rows(), denied);  // the fee test refuses nothing
  set_override(clerk.id, "education.fees.view", true);
  EXPECT_TRUE(has_billing());
  const auto teacher = sign_in("Amal", "teacher");
  set_override(teacher.id, "education.sessions.view", true);
  set_override(teacher.id, "education.fees.view", true);
  EXPECT_FALSE(has_billing());
}

}  // namespace
}  // namespace pos::test
