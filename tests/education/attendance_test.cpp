// The register of a session: the roster, saving marks, and absence notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "education/attendance_store.hpp"
#include "education/group_test_support.hpp"
#include "education/notice_data.hpp"
#include "education/roster_query.hpp"

namespace pos::test {
namespace {

using education::EducationAttendanceBatchInput;
using education::EducationAttendanceInput;

class Attendance : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    karim_ = seed_teacher("Karim");
    lina_ = seed_teacher("Lina");
    group_ = create_group(group_input("Algebra 1", "Salle B", karim_)).id;
    generate("2025-03-03", "2025-03-03");
    session_ = session_at(group_, "2025-03-03");
    ana_ = seed_enrollment(seed_student("ana Alves"), group_);
    ben_ = seed_enrollment(seed_student("Ben Brahimi"), group_, "trial", "2025-03-03", "2025-03-03");
    paused_ = seed_enrollment(seed_student("Cleo"), group_, "paused");
    later_ = seed_enrollment(seed_student("Dan (starts later)"), group_, "active", "2025-03-04");
    seed_enrollment(seed_student("Eve (left)"), group_, "active", "2025-01-06", "2025-03-02");
  }

  std::vector<education::EducationRosterEntry> roster(std::optional<std::int64_t> teacher = std::nullopt) {
    auto r = education::db_education_get_roster(database(), session_, teacher);
    EXPECT_TRUE(r) << r.error().message;
    return r.value_or(std::vector<education::EducationRosterEntry>{});
  }

  std::int64_t session_version() {
    return scalar_int("SELECT version FROM education_sessions WHERE id='" + session_ + "'");
  }

  std::string save(std::vector<EducationAttendanceInput> entries, std::optional<std::int64_t> version = std::nullopt,
                   bool as_teacher = false, std::optional<education::WriteContext> who = std::nullopt) {
    EducationAttendanceBatchInput in{session_, version.value_or(session_version()), std::move(entries),
                                     "att-" + std::to_string(++keys_)};
    auto r = education::db_education_save_attendance(database(), in, who.value_or(actor()), as_teacher);
    return r ? std::to_string(*r) : r.error().message;
  }

  std::string marks() {
    return text(
        "SELECT COALESCE(group_concat(status||'/'||version||'/'||notes, ' '), '') FROM "
        "(SELECT a.* FROM education_attendance a ORDER BY a.enrollment_id='" +
        ana_ + "' DESC)");
  }

  std::int64_t karim_ = 0;
  std::int64_t lina_ = 0;
  std::string group_;
  std::string session_;
  std::string ana_;
  std::string ben_;
  std::string paused_;
  std::string later_;
};

TEST_F(Attendance, RosterListsTheEnrolmentsExpectedThatDay) {
  auto lines = roster();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].student_name, "ana Alves");  // ASCII case ignored in the order
  EXPECT_EQ(lines[0].enrollment_id, ana_);
  EXPECT_EQ(lines[0].attendance_status, "unmarked");
  EXPECT_FALSE(lines[0].attendance_version);
  EXPECT_EQ(lines[0].notes, "");
  EXPECT_TRUE(lines[0].student_number.starts_with("STU-"));
  EXPECT_EQ(lines[1].enrollment_id, ben_);

  EXPECT_EQ(roster(karim_).size(), 2u);
  EXPECT_TRUE(roster(lina_).empty());
  EXPECT_TRUE(education::db_education_get_roster(database(), "edu-session-missing", std::nullopt)->empty());
}

TEST_F(Attendance, RegisterSavedTwiceNeedsTheNewVersions) {
  const auto first = std::vector<EducationAttendanceInput>{{ana_, "present", " on time ", std::nullopt},
                                                           {ben_, "absent", "", std::nullopt}};
  const std::int64_t read_version = session_version();
  EXPECT_EQ(save(first, read_version), "2");
  EXPECT_EQ(session_version(), read_version + 1);
  EXPECT_EQ(marks(), "present/1/on time absent/1/");
  EXPECT_EQ(text("SELECT marked_by_name||' '||marked_at FROM education_attendance LIMIT 1"),
            user_name_ + " 2025-03-04T09:15:02.123+00:00");

  // The same register again, from the same screen: the session moved on.
  EXPECT_EQ(save(first, read_version), refusal("EDUCATION_SESSION_CONFLICT"));
  // Reloaded session, but the marks sent as new: the table's unique rule.
  auto again = save(first);
  EXPECT_NE(again.find("UNIQUE"), std::string::npos) << again;
  // A stale mark version.
  EXPECT_EQ(save({{ana_, "late", "", 2}}), refusal("EDUCATION_ATTENDANCE_CONFLICT"));

  auto lines = roster();
  EXPECT_EQ(lines[0].attendance_status, "present");
  EXPECT_EQ(lines[0].attendance_version, 1);
  EXPECT_EQ(lines[0].notes, "on time");
  EXPECT_EQ(save({{ana_, "unmarked", "", lines[0].attendance_version}, {ben_, "excused", "doctor", 1}}), "2");
  EXPECT_EQ(marks(), "unmarked/2/ excused/2/doctor");
  EXPECT_EQ(roster()[0].attendance_status, "unmarked");
  EXPECT_EQ(roster()[0].attendance_version, 2);
  EXPECT_EQ(audit_rows("education.attendance.saved"), 2);
  EXPECT_EQ(text("SELECT details||' '||new_value FROM audit_log WHERE action='education.attendance.saved' LIMIT 1"),
            "{\"saved\":2} {\"saved\":2}");
}

TEST_F(Attendance, ABatchIsSavedWholeOrNotAtAll) {
  ASSERT_EQ(save({{ana_, "present", "", std::nullopt}}), "1");
  const std::int64_t version = session_version();
  struct Case {
    const char* what;
    std::vector<EducationAttendanceInput> entries;
    std::string expected;
  };
  std::vector<EducationAttendanceInput> too_many(501, EducationAttendanceInput{ben_, "present", "", std::nullopt});
  const Case cases[] = {
      {"empty", {}, refusal("Attendance batch must contain 1 to 500 students")},
      {"501 marks", too_many, refusal("Attendance batch must contain 1 to 500 students")},
      {"status with a space", {{ben_, " present", "", std::nullopt}}, refusal("Unsupported attendance status")},
      {"status in capitals", {{ben_, "Absent", "", std::nullopt}}, refusal("Unsupported attendance status")},
      {"long notes", {{ben_, "late", std::string(501, 'n'), std::nullopt}}, refusal("Attendance notes is too long")},
      {"paused enrolment after a good mark",
       {{ana_, "late", "", 1}, {paused_, "present", "", std::nullopt}},
       refusal("Attendance enrollment is not active for this session")},
      {"enrolment starting the next day",
       {{later_, "present", "", std::nullopt}},
       refusal("Attendance enrollment is not active for this session")},
      {"unknown enrolment",
       {{ana_, "late", "", 1}, {"edu-enrollment-unknown", "present", "", std::nullopt}},
       refusal("Attendance enrollment is not active for this session")},
      {"the same student twice",
       {{ana_, "late", "", 1}, {ana_, "absent", "", 1}},
       refusal("EDUCATION_ATTENDANCE_CONFLICT")},
  };
  for (const Case& c : cases) EXPECT_EQ(save(c.entries), c.expected) << c.what;
  EXPECT_EQ(marks(), "present/1/");
  EXPECT_EQ(session_version(), version);
  EXPECT_EQ(audit_rows("education.attendance.saved"), 1);

  // A held session takes marks, a cancelled one none.
  exec("UPDATE education_sessions SET status='held'");
  EXPECT_EQ(save({{ben_, "late", "", std::nullopt}}), "1");
  exec("UPDATE education_sessions SET status='cancelled_teacher', cancellation_reason='Ill'");
  EXPECT_EQ(save({{ben_, "present", "", 1}}), refusal("EDUCATION_SESSION_CONFLICT"));
}

TEST_F(Attendance, TeachersSaveOnlyTheirOwnSessionsAndKeysReplay) {
  const education::WriteContext lina{lina_, "Lina", now_};
  const education::WriteContext karim{karim_, "Karim", now_};
  EXPECT_EQ(save({{ana_, "present", "", std::nullopt}}, std::nullopt, true, lina),
            refusal("Teacher is not assigned to this session"));
  EXPECT_EQ(marks(), "");
  exec("UPDATE education_sessions SET teacher_user_id=NULL");
  EXPECT_EQ(save({{ana_, "present", "", std::nullopt}}, std::nullopt, true, karim),
            refusal("Teacher is not assigned to this session"));
  // Staff without the teacher flag may save any session.
  EXPECT_EQ(save({{ana_, "present", "", std::nullopt}}, std::nullopt, false, lina), "1");
  exec("UPDATE education_sessions SET teacher_user_id=" + std::to_string(karim_));
  EXPECT_EQ(save({{ben_, "absent", "", std::nullopt}}, std::nullopt, true, karim), "1");
  EXPECT_EQ(text("SELECT marked_by_user_id||' '||marked_by_name FROM education_attendance WHERE enrollment_id='" +
                 ben_ + "'"),
            std::to_string(karim_) + " Karim");

  const EducationAttendanceBatchInput in{session_, session_version(), {{ben_, "excused", "", 1}}, "replay-me"};
  EXPECT_EQ(education::db_education_save_attendance(database(), in, actor(), false).value_or(-1), 1);
  EXPECT_EQ(education::db_education_save_attendance(database(), in, actor(), false).value_or(-1), 1);
  EXPECT_EQ(audit_rows("education.attendance.saved"), 3);
  exec("UPDATE education_idempotency_operations SET result_json='oops' WHERE idempotency_key='replay-me'");
  EXPECT_EQ(education::db_education_save_attendance(database(), in, actor(), false).value_or(-1), 0);
}

TEST_F(Attendance, AbsenceNoticesReachThePrimaryGuardian) {
  const std::string ana_student = text("SELECT student_id FROM education_enrollments WHERE id='" + ana_ + "'");
  exec(
      "INSERT INTO education_guardians(id,full_name,relationship,phone,whatsapp_phone,created_at,updated_at) VALUES "
      "('gd-1','Mme Alves','Mother','0555 10 20 30','','t','t'),"
      "('gd-2','M. Alves','Father','0666','0777','t','t')");
  exec(
      "INSERT INTO education_student_guardians(student_id,guardian_id,is_primary,receives_financial_notices,"
      "created_at) VALUES ('" +
      ana_student + "','gd-1',1,1,'t'),('" + ana_student + "','gd-2',0,0,'t')");
  const std::string other_group = create_group(group_input("Physics")).id;
  const std::string elsewhere = seed_enrollment(seed_student("Farid"), other_group);

  auto notices = education::get_student_absence_contact(database(), session_, {ben_, elsewhere, ana_, "missing"});
  ASSERT_TRUE(notices) << notices.error().message;
  ASSERT_EQ(notices->size(), 2u);
  const auto& ben = (*notices)[0];
  EXPECT_EQ(ben.kind, "absence");
  EXPECT_EQ(ben.student_name, "Ben Brahimi");
  EXPECT_EQ(ben.guardian_name, "");
  EXPECT_EQ(ben.whatsapp_phone, "");
  EXPECT_EQ(ben.message_plain,
            "Bonjour ,\n\nNous vous informons que Ben Brahimi a été marqué(e) absent(e) pour le cours Algebra 1 du "
            "2025-03-03 à 10:00.\n\nMerci,\nCentre éducatif");
  const auto& ana = (*notices)[1];
  EXPECT_EQ(ana.student_id, ana_student);
  EXPECT_EQ(ana.guardian_name, "Mme Alves");
  EXPECT_EQ(ana.guardian_phone, "0555 10 20 30");
  EXPECT_EQ(ana.whatsapp_phone, "0555 10 20 30");  // no WhatsApp number: the phone
  EXPECT_EQ(ana.enrollment_id, ana_);
  EXPECT_EQ(ana.session_id, session_);
  EXPECT_EQ(
      json::to_text(ana),
      "{\"kind\":\"absence\",\"student_id\":\"" + ana_student +
          "\",\"student_name\":\"ana Alves\",\"guardian_name\":\"Mme Alves\",\"guardian_phone\":\"0555 10 20 30\","
          "\"whatsapp_phone\":\"0555 10 20 30\",\"group_name\":\"Algebra 1\",\"session_date\":\"2025-03-03\","
          "\"session_time\":\"10:00\",\"status\":\"absent\",\"balance_cents\":0,\"oldest_due_date\":\"\","
          "\"message_plain\":\"Bonjour Mme Alves,\\n\\nNous vous informons que ana Alves a été marqué(e) "
          "absent(e) pour le cours Algebra 1 du 2025-03-03 à 10:00.\\n\\nMerci,\\nCentre éducatif\","
          "\"enrollment_id\":\"" +
          ana_ + "\",\"session_id\":\"" + session_ + "\",\"room\":\"\",\"teacher_name\":\"\"}");

  exec("UPDATE education_guardians SET whatsapp_phone='0799' WHERE id='gd-1'");
  EXPECT_EQ(education::get_student_absence_contact(database(), session_, {ana_})->at(0).whatsapp_phone, "0799");
  EXPECT_TRUE(education::get_student_absence_contact(database(), session_, {})->empty());
}

}  // namespace
}  // namespace pos::test
