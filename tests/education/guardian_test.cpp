// Guardians: the phone match shared by siblings, the primary flag moving
// between a student's guardians, corrections by id, and the refusals.
#include <gtest/gtest.h>

#include <functional>

#include "education/guardian_store.hpp"
#include "education_test_support.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationGuardians : public test::EducationTest {
 protected:
  static EducationGuardianUpsertInput guardian(std::string student, std::string phone, bool primary,
                                               std::string key, std::string name = "Karim Benali") {
    EducationGuardianUpsertInput in;
    in.student_id = std::move(student);
    in.full_name = std::move(name);
    in.relationship = "father";
    in.phone = std::move(phone);
    in.is_primary = primary;
    in.idempotency_key = std::move(key);
    return in;
  }
  Result<EducationGuardianRecord> upsert(const EducationGuardianUpsertInput& in) {
    return db_education_upsert_guardian(database(), in, actor());
  }
  // "guardian:primary:receives" for every link of the student, by guardian name.
  std::string links(const std::string& student) {
    return text("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT g.full_name||':'||sg.is_primary||':'||"
                "sg.receives_financial_notices AS x FROM education_student_guardians sg JOIN education_guardians g "
                "ON g.id=sg.guardian_id WHERE sg.student_id='" + student + "' ORDER BY g.full_name)");
  }
  std::int64_t guardians() { return scalar_int("SELECT COUNT(*) FROM education_guardians"); }
};

TEST_F(EducationGuardians, SiblingsShareOneGuardianFoundByPhone) {
  const std::string lina = seed_student("Lina");
  const std::string sami = seed_student("Sami");
  auto first = upsert(guardian(lina, " 0612-AB ", true, "g-1"));
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->phone, "0612-AB");
  EXPECT_TRUE(first->is_primary);

  EducationGuardianUpsertInput second = guardian(sami, "0612-ab", false, "g-2", "Karim B.");
  second.whatsapp_phone = "0700";
  second.email = "k@x";
  auto shared = upsert(second);
  ASSERT_TRUE(shared) << shared.error().message;
  EXPECT_EQ(shared->id, first->id);
  EXPECT_EQ(shared->full_name, "Karim B.");
  EXPECT_EQ(shared->phone, "0612-AB");  // the stored phone stays as first written
  EXPECT_EQ(shared->whatsapp_phone, "0700");
  EXPECT_FALSE(shared->is_primary);  // as seen from Sami
  EXPECT_EQ(guardians(), 1);
  EXPECT_EQ(links(lina), "Karim B.:1:1");
  EXPECT_EQ(links(sami), "Karim B.:0:0");
  EXPECT_EQ(text("SELECT details || '|' || new_value FROM audit_log WHERE action='education.guardian.upserted' "
                 "ORDER BY rowid DESC LIMIT 1"),
            R"({"is_primary":false,"student_id":")" + sami + R"("}|{"guardian_id":")" + first->id + R"("})");

  // Only ASCII case is folded: a space or a country prefix is another phone.
  ASSERT_TRUE(upsert(guardian(sami, "0612 -AB", false, "g-3", "Other")));
  ASSERT_TRUE(upsert(guardian(sami, "+212612-AB", false, "g-4", "Prefix")));
  EXPECT_EQ(guardians(), 3);
}

TEST_F(EducationGuardians, PrimaryFlagOnlyMoves) {
  const std::string lina = seed_student("Lina");
  ASSERT_TRUE(upsert(guardian(lina, "01", true, "p-1", "Amel")));
  // An existing primary link is left as it is when is_primary is false.
  ASSERT_TRUE(upsert(guardian(lina, "01", false, "p-2", "Amel")));
  EXPECT_EQ(links(lina), "Amel:1:1");
  // A new guardian made primary takes the flag; the former one drops both flags.
  auto bilal = upsert(guardian(lina, "02", true, "p-3", "Bilal"));
  ASSERT_TRUE(bilal) << bilal.error().message;
  EXPECT_TRUE(bilal->is_primary);
  EXPECT_EQ(links(lina), "Amel:0:0 Bilal:1:1");
  // A non-primary addition stays ordinary.
  ASSERT_TRUE(upsert(guardian(lina, "03", false, "p-4", "Chadia")));
  EXPECT_EQ(links(lina), "Amel:0:0 Bilal:1:1 Chadia:0:0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM education_student_guardians WHERE is_primary=1"), 1);
}

TEST_F(EducationGuardians, CorrectionByIdLinksAndOverwritesThePhone) {
  const std::string lina = seed_student("Lina");
  const std::string sami = seed_student("Sami");
  auto karim = upsert(guardian(lina, "0612", true, "c-1"));
  ASSERT_TRUE(karim) << karim.error().message;
  EducationGuardianUpsertInput fix = guardian(sami, " 0699 ", false, "c-2", "Karim Benali");
  fix.guardian_id = karim->id;
  auto fixed = upsert(fix);
  ASSERT_TRUE(fixed) << fixed.error().message;
  EXPECT_EQ(fixed->phone, "0699");
  EXPECT_EQ(links(sami), "Karim Benali:0:0");
  EXPECT_EQ(links(lina), "Karim Benali:1:1");

  fix.guardian_id = "edu-guardian-missing";
  fix.idempotency_key = "c-3";
  EXPECT_EQ(failure_of(upsert(fix)), refusal("Guardian not found"));
  exec("UPDATE education_students SET status='archived' WHERE id='" + sami + "'");
  EXPECT_EQ(failure_of(upsert(guardian(sami, "0700", false, "c-4"))), refusal("Student not found"));
  EXPECT_EQ(failure_of(upsert(guardian("missing", "0700", false, "c-5"))), refusal("Student not found"));
  EXPECT_EQ(guardians(), 1);
}

TEST_F(EducationGuardians, FieldRefusalsAndReplays) {
  const std::string lina = seed_student("Lina");
  struct Case {
    std::function<void(EducationGuardianUpsertInput&)> edit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](auto& in) { in.full_name = " "; in.relationship = ""; }, "Guardian name is required"},
      {[](auto& in) { in.full_name = std::string(161, 'n'); }, "Guardian name is too long"},
      {[](auto& in) { in.relationship = ""; }, "Relationship is required"},
      {[](auto& in) { in.relationship = std::string(61, 'r'); }, "Relationship is too long"},
      {[](auto& in) { in.phone = "\t"; }, "Guardian phone is required"},
      {[](auto& in) { in.phone = std::string(41, '1'); }, "Guardian phone is too long"},
      {[](auto& in) { in.whatsapp_phone = std::string(41, '1'); }, "WhatsApp phone is too long"},
      {[](auto& in) { in.email = std::string(161, 'e'); }, "Guardian email is too long"},
      {[](auto& in) { in.idempotency_key = std::string(161, 'k'); }, "Idempotency key is too long"},
  };
  for (const Case& c : cases) {
    EducationGuardianUpsertInput in = guardian(lina, "0612", true, "r-1");
    c.edit(in);
    EXPECT_EQ(failure_of(upsert(in)), refusal(c.message)) << c.message;
  }
  EXPECT_EQ(guardians(), 0);

  auto first = upsert(guardian(lina, "0612", true, "r-1"));
  ASSERT_TRUE(first) << first.error().message;
  // A replay answers the guardian as it is now and writes nothing.
  exec("UPDATE education_guardians SET email='new@x'");
  auto replay = upsert(guardian(lina, "0612", true, "r-1"));
  ASSERT_TRUE(replay) << replay.error().message;
  EXPECT_EQ(replay->email, "new@x");
  EXPECT_EQ(audit_rows("education.guardian.upserted"), 1);
  EXPECT_EQ(failure_of(upsert(guardian(lina, "0612", false, "r-1"))),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));
  exec("UPDATE education_idempotency_operations SET result_json='{}'");
  EXPECT_EQ(failure_of(upsert(guardian(lina, "0612", true, "r-1"))), refusal("Stored guardian result is invalid"));
  exec("UPDATE education_idempotency_operations SET result_json='{\"guardian_id\":\"other\"}'");
  EXPECT_EQ(failure_of(upsert(guardian(lina, "0612", true, "r-1"))), refusal("Stored guardian no longer exists"));
}

}  // namespace
}  // namespace pos::education
