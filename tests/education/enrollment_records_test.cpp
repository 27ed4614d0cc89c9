// Reading the enrolment, transfer and wait-list inputs: defaults for absent
// keys, no null anywhere, and the array form by position.
#include <gtest/gtest.h>

#include "education/enrollment_records.hpp"
#include "education/transfer_records.hpp"
#include "education/wait_list_records.hpp"
#include "json/json.hpp"

namespace pos::education {
namespace {

template <class T>
std::string read_failure(std::string_view text) {
  auto value = json::parse_json_value_text(text);
  if (!value) return "unparsed: " + value.error().message;
  auto read = json::from_value<T>(*value);
  return read ? std::string("<ok>") : read.error().message;
}

template <class T>
T read(std::string_view text) {
  auto value = json::parse_json_value_text(text);
  EXPECT_TRUE(value);
  auto read = json::from_value<T>(value.value_or(json::Value()));
  EXPECT_TRUE(read) << read.error().message;
  return read.value_or(T{});
}

TEST(EducationEnrolmentInputs, AbsentKeysTakeTheirDefaults) {
  const auto enrol = read<EducationEnrollmentInput>(
      R"({"student_id":"s","group_id":"g","start_date":"2025-01-06","billing_mode":"monthly",)"
      R"("agreed_fee_cents":-500,"first_due_date":"2025-01-31","idempotency_key":"k"})");
  EXPECT_EQ(enrol.discount_cents, 0);
  EXPECT_EQ(enrol.initial_status, "active");
  EXPECT_EQ(enrol.agreed_fee_cents, -500);  // signs are the operation's to check

  const auto transfer = read<EducationTransferEnrollmentInput>(
      R"({"enrollment_id":"e","target_group_id":"g","start_date":"2025-03-10","expected_version":2,)"
      R"("idempotency_key":"k"})");
  EXPECT_EQ(transfer.first_due_date, "");
  EXPECT_EQ(transfer.initial_status, "active");
  EXPECT_TRUE(transfer.keep_fee);

  const auto waitlist = read<EducationWaitlistInput>(
      R"({"group_id":"g","student_id":"s","preferred_start_date":"2025-02-03","billing_mode":"term",)"
      R"("agreed_fee_cents":100,"idempotency_key":"k","Notes":"skipped"})");
  EXPECT_EQ(waitlist.discount_cents, 0);
  EXPECT_EQ(waitlist.notes, "");

  const auto convert = read<EducationWaitlistConvertInput>(R"(["w","2025-01-31","trial",3,"k"])");
  EXPECT_EQ(convert, (EducationWaitlistConvertInput{"w", "2025-01-31", "trial", 3, "k"}));
}

TEST(EducationEnrolmentInputs, RefusalsOfTheReaders) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {read_failure<EducationEnrollmentInput>,
       R"({"student_id":"s","group_id":"g","start_date":"d","billing_mode":"m","agreed_fee_cents":1,)"
       R"("first_due_date":"d","discount_cents":null,"idempotency_key":"k"})",
       "invalid type: null, expected i64"},
      {read_failure<EducationEnrollmentInput>, R"(["s","g","d","m",1,"d"])",
       "invalid length 8, expected struct EducationEnrollmentInput with 9 elements"},
      {read_failure<EducationEnrollmentInput>, R"(["s","g","d","m",150000.0,"d",0,"active","k"])",
       "invalid type: floating point `150000.0`, expected i64"},
      {read_failure<EducationTransferEnrollmentInput>, R"(["e","g","d"])",
       "invalid length 6, expected struct EducationTransferEnrollmentInput with 8 elements"},
      {read_failure<EducationTransferEnrollmentInput>, R"(["e","g","d","","active",null,1,"k"])",
       "invalid type: null, expected a boolean"},
      {read_failure<EducationWaitlistConvertInput>, R"(["w","d"])",
       "invalid length 3, expected struct EducationWaitlistConvertInput with 5 elements"},
      {read_failure<EducationEnrollmentStatusInput>, R"(["e","active",1])",
       "invalid length 3, expected struct EducationEnrollmentStatusInput with 4 elements"},
      {read_failure<EducationWaitlistStatusInput>, R"({"waitlist_id":"w","status":"offered","idempotency_key":"k"})",
       "missing field `expected_version`"},
      {read_failure<EducationWaitlistInput>,
       R"({"group_id":"g","student_id":"s","preferred_start_date":"d","billing_mode":"term",)"
       R"("agreed_fee_cents":1,"notes":null,"idempotency_key":"k"})",
       "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace pos::education
