// The write frame: field checks, the key, replays, version guards and the
// all-or-nothing commit of change, stored result and audit row.
#include <gtest/gtest.h>

#include "education/education_results.hpp"
#include "education/family_notice.hpp"
#include "education/money_records.hpp"
#include "education/fingerprint.hpp"
#include "education/write_frame.hpp"
#include "education_test_support.hpp"

namespace pos::education {

// A small keyed write used to drive the frame: renames a student under its
// version guard and answers the new version.
struct RenameInput {
  std::string student_id;
  std::string full_name;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
};
POS_RECORD(RenameInput, "RenameInput", field("student_id", &RenameInput::student_id, required),
           field("full_name", &RenameInput::full_name, required),
           field("expected_version", &RenameInput::expected_version, required),
           field("idempotency_key", &RenameInput::idempotency_key, required));

namespace {

Result<std::int64_t> rename(db::Database& database, const RenameInput& input, const WriteContext& context) {
  const std::string name = TRY(require_text_field(input.full_name, "Student name", 160));
  const IdempotentRequest request{"test.rename", input.idempotency_key, request_hash(input)};
  std::int64_t version = 0;
  return run_education_write<std::int64_t>(
      database, context, request,
      [](db::Connection&, const std::string& stored) -> Result<std::int64_t> {
        auto value = json::parse_json_value_text(stored);
        const json::Value* v = value ? value->get("version") : nullptr;
        if (v == nullptr || !v->get_i64()) return refuse("Stored rename result is invalid");
        return *v->get_i64();
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        const auto changed = TRY(db::conn_execute(
            scope.connection,
            "UPDATE education_students SET full_name=?1,updated_at=?2,version=version+1 WHERE id=?3 AND version=?4",
            {name, scope.timestamp, input.student_id, input.expected_version}));
        TRY(require_one_row(changed, kStudentConflict));
        version = input.expected_version + 1;
        const std::string stored =
            json::to_text(json::Value::object({{"student_id", input.student_id}, {"version", version}}));
        return WriteEffects{stored, education_audit("education.test.renamed", scope.context, "{}",
                                                    "education_student", input.student_id, stored)};
      },
      [&](db::Connection&) -> Result<std::int64_t> { return version; });
}

class EducationWriteFrame : public test::EducationTest {
 protected:
  void SetUp() override {
    EducationTest::SetUp();
    student_ = seed_student("Lina");
  }
  std::int64_t version() { return scalar_int("SELECT version FROM education_students"); }
  std::int64_t keys() { return scalar_int("SELECT COUNT(*) FROM education_idempotency_operations"); }
  RenameInput input(std::string name, std::int64_t expected, std::string key) {
    return RenameInput{student_, std::move(name), expected, std::move(key)};
  }
  std::string student_;
};

TEST_F(EducationWriteFrame, ReplayWritesNothingAndOtherRequestsAreRefused) {
  auto first = rename(database(), input("Lina B", 1, "k-1"), actor());
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, 2);
  EXPECT_EQ(text("SELECT updated_at FROM education_students"), "2025-03-04T09:15:02.123+00:00");
  EXPECT_EQ(text("SELECT idempotency_key || '|' || operation_kind || '|' || created_at FROM "
                 "education_idempotency_operations"),
            "k-1|test.rename|2025-03-04T09:15:02.123+00:00");
  EXPECT_EQ(text("SELECT request_hash FROM education_idempotency_operations"),
            hash_request_json(json::to_value(input("Lina B", 1, "k-1"))));
  EXPECT_EQ(audit_rows("education.test.renamed"), 1);

  // Same key, same request: the stored answer, nothing written, no audit row.
  auto again = rename(database(), input("Lina B", 1, "k-1"), actor());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, 2);
  EXPECT_EQ(version(), 2);
  EXPECT_EQ(audit_rows("education.test.renamed"), 1);

  // Any difference refuses the key: a space inside a text, a surrounding
  // space on the key itself (same stored row, other fingerprint).
  for (const RenameInput& other : {input("Lina  B", 1, "k-1"), input("Lina B", 1, " k-1 ")}) {
    EXPECT_EQ(test::failure_of(rename(database(), other, actor())), test::refusal(kKeyReused));
  }
  EXPECT_EQ(version(), 2);
  EXPECT_EQ(keys(), 1);
  EXPECT_EQ(text("SELECT full_name FROM education_students"), "Lina B");
}

TEST_F(EducationWriteFrame, KeyLimitsAndStaleVersionLeaveNothingBehind) {
  EXPECT_EQ(test::failure_of(rename(database(), input("A", 1, "   "), actor())),
            test::refusal("Idempotency key is required"));
  EXPECT_EQ(test::failure_of(rename(database(), input("A", 1, std::string(161, 'k')), actor())),
            test::refusal("Idempotency key is too long"));
  // A stale version is the family's conflict code; the key stays unused and
  // serves again with the right version.
  EXPECT_EQ(test::failure_of(rename(database(), input("A", 0, std::string(160, 'k')), actor())),
            test::refusal(kStudentConflict));
  EXPECT_EQ(keys(), 0);
  EXPECT_EQ(version(), 1);
  EXPECT_TRUE(rename(database(), input("A", 1, std::string(160, 'k')), actor()));
  EXPECT_EQ(version(), 2);
}

TEST_F(EducationWriteFrame, AuditFailureRollsBackChangeAndStoredResult) {
  exec("CREATE TRIGGER audit_down BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit down'); END");
  EXPECT_EQ(test::failure_of(rename(database(), input("Other", 1, "k-2"), actor())), "audit down");
  EXPECT_EQ(version(), 1);
  EXPECT_EQ(text("SELECT full_name FROM education_students"), "Lina");
  EXPECT_EQ(keys(), 0);
  // The connection is usable again and the same key now runs.
  exec("DROP TRIGGER audit_down");
  EXPECT_TRUE(rename(database(), input("Other", 1, "k-2"), actor()));
}

TEST(EducationFieldChecks, TrimCountCharactersAndNameTheLabel) {
  const std::string accented = [] {
    std::string s;
    for (int i = 0; i < 160; ++i) s += "\xC3\xA9";  // é, two bytes each
    return s;
  }();
  struct Case {
    std::string text;
    bool required;
    std::string expect;  // the value, or "ERR:" + message
  };
  const std::vector<Case> cases = {
      {"  Lina  ", true, "Lina"},
      {"\xE2\x80\x83 Lina\t", true, "Lina"},  // Unicode white space trimmed too
      {" \t ", true, "ERR:Name is required"},
      {" \t ", false, ""},
      {std::string(160, 'a'), true, std::string(160, 'a')},
      {std::string(161, 'a'), true, "ERR:Name is too long"},
      {std::string(161, 'a'), false, "ERR:Name is too long"},
      {accented, true, accented},
      {accented + "e", false, "ERR:Name is too long"},
  };
  for (const Case& c : cases) {
    auto got = c.required ? require_text_field(c.text, "Name", 160) : limit_text_field(c.text, "Name", 160);
    const std::string shown = got ? *got : "ERR:" + got.error().message.substr(std::string("Invalid parameter name: ").size());
    EXPECT_EQ(shown, c.expect) << c.text;
  }
  EXPECT_TRUE(parse_date_field("2024-02-29", "Birth date"));
  EXPECT_EQ(test::failure_of(parse_date_field("2024-2-29", "Birth date")),
            test::refusal("Birth date must use YYYY-MM-DD"));
  EXPECT_EQ(read_stored_text_member(R"({"student_id":"s-1"})", "student_id"), "s-1");
  EXPECT_EQ(read_stored_text_member(R"({"student_id":7})", "student_id"), std::nullopt);
  EXPECT_EQ(read_stored_text_member("not json", "student_id"), std::nullopt);
}

TEST(EducationResults, StoredCopiesReadInBothFormsAndWriteNullCharge) {
  auto enrollment = read_education_enrollment_result(R"({"version":1,"enrollment_id":"e","extra":{"a":[1]}})");
  ASSERT_TRUE(enrollment) << enrollment.error().message;
  EXPECT_EQ(write_education_result(*enrollment), R"({"enrollment_id":"e","charge_id":null,"version":1})");
  EXPECT_FALSE(read_education_enrollment_result(R"({"enrollment_id":"e","version":1.0})"));
  EXPECT_FALSE(read_education_enrollment_result(R"({"enrollment_id":"e","version":"1"})"));
  auto payment = read_education_payment_result(R"(["p","EDU-2025-000042",500,500,0,"t"])");
  ASSERT_TRUE(payment) << payment.error().message;
  EXPECT_EQ(write_education_result(*payment),
            R"({"payment_id":"p","receipt_number":"EDU-2025-000042","amount_cents":500,"allocated_cents":500,)"
            R"("unallocated_cents":0,"created_at":"t"})");
  EXPECT_FALSE(read_education_payment_result(R"(["p","EDU-2025-000042",500,500,0])"));
  // The session summary: reason may be missing but not null.
  const std::string session =
      R"({"id":"s","group_id":"g","group_name":"G","subject":"M","education_level":"L","teacher_name":"",)"
      R"("room":"","session_date":"2025-01-06","start_time":"09:00","end_time":"10:00","status":"held",)"
      R"("expected_count":2,"marked_count":1,"present_count":-1,"version":3})";
  auto update = read_session_update_result(R"({"session":)" + session + R"(,"schedule_changed":true,"cancelled":false})");
  ASSERT_TRUE(update) << update.error().message;
  EXPECT_EQ(update->session.cancellation_reason, "");
  EXPECT_EQ(update->session.teacher_user_id, std::nullopt);
  std::string with_null = session;
  with_null.insert(1, R"("cancellation_reason":null,)");
  EXPECT_FALSE(read_session_update_result(R"({"session":)" + with_null + R"(,"schedule_changed":true,"cancelled":false})"));
  auto run = read_charge_run_result(R"({"as_of_date":"2025-03-01","dry_run":true,"candidates":[],)"
                                    R"("created_charge_ids":[],"created_count":0,"skipped_existing":0})");
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_FALSE(read_charge_run_result(R"({"as_of_date":"2025-03-01","dry_run":true,"candidates":[],)"
                                      R"("created_charge_ids":[],"created_count":2.0,"skipped_existing":0})"));
}

TEST(EducationResults, NoticeWritesNullIdsAndStatementSumsTakeExactStatuses) {
  EducationNotice notice;
  notice.kind = "fee_overdue";
  notice.whatsapp_phone = notice_whatsapp_phone("", "0612");
  const std::string text = json::to_text(notice);
  EXPECT_NE(text.find(R"("message_plain":"","enrollment_id":null,"session_id":null,"room":"")"), std::string::npos)
      << text;
  EXPECT_EQ(notice.whatsapp_phone, "0612");
  EXPECT_EQ(notice_whatsapp_phone("0700", "0612"), "0700");

  auto charge = [](std::int64_t amount, std::string status) {
    EducationStatementCharge c;
    c.amount_cents = amount;
    c.status = std::move(status);
    return c;
  };
  EXPECT_EQ(sum_non_void_amounts({charge(1000, "open"), charge(2500, "void"), charge(700, "paid")}), 1700);
  EXPECT_EQ(sum_non_void_amounts({charge(900, "Void")}), 900);
  EXPECT_EQ(sum_non_void_amounts({}), 0);
  auto payment = [](std::int64_t amount, std::int64_t allocated, std::string status) {
    EducationStatementPayment p;
    p.amount_cents = amount;
    p.allocated_cents = allocated;
    p.status = std::move(status);
    return p;
  };
  EXPECT_EQ(sum_posted_amounts({payment(5000, 3000, "posted"), payment(2000, 2000, "reversed"),
                                payment(400, 400, "Posted")}),
            3000);
}

}  // namespace
}  // namespace pos::education
