// The risk score of a new credit application, and how the application and
// decision records read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "customers/credit_application_score.hpp"
#include "json/json.hpp"

namespace pos::customers {
namespace {

CreditApplicationInput applicant(std::int64_t income, std::int64_t expenses, std::int64_t debts,
                                 std::int64_t requested, std::int32_t months,
                                 std::optional<std::string> guarantor = std::nullopt,
                                 std::optional<std::string> id_number = std::nullopt) {
  CreditApplicationInput input;
  input.customer_name = "Amal";
  input.monthly_income_cents = income;
  input.monthly_expenses_cents = expenses;
  input.existing_debts_cents = debts;
  input.requested_amount_cents = requested;
  input.requested_term_months = months;
  input.guarantor_name = std::move(guarantor);
  input.customer_id_number = std::move(id_number);
  return input;
}

TEST(CreditApplicationScore, WeighsMarginAgainstBurdenWithinZeroToHundred) {
  const struct {
    const char* what;
    CreditApplicationInput input;
    std::int32_t score;
  } cases[] = {
      {"92 and both bonuses, clamped", applicant(1'000'000, 400'000, 100'000, 1'200'000, 12, "Omar", "AB123"), 100},
      {"expenses above income", applicant(300'000, 350'000, 50'000, 600'000, 6), 30},
      {"97.5 rounds up", applicant(400, 0, 0, 100, 1), 98},
      {"no income, whatever else", applicant(0, 0, 0, 100, 1, "Omar", "AB123"), 0},
      {"negative income", applicant(-5, 0, 0, 100, 1, "Omar", "AB123"), 0},
      {"margin 12, burden 26", applicant(500'000, 300'000, 50'000, 600'000, 12), 86},
      {"an identity number adds 4", applicant(500'000, 300'000, 50'000, 600'000, 12, std::nullopt, "AB123"), 90},
      {"a blank guarantor adds nothing", applicant(500'000, 300'000, 50'000, 600'000, 12, " \t\u3000", "  "), 86},
      {"a term of 0 counts as 1", applicant(400, 0, 0, 100, 0), 98},
      {"twice the income in expenses floors the margin at -20", applicant(1000, 2000, 0, 1, 1), 80},
      {"debts equal to income cap the burden at 80", applicant(1000, 0, 1000, 1, 1, "Omar", "AB123"), 60},
      {"negative expenses and debts count as 0", applicant(400, -900, -900, 100, 1), 98},
      {"worst case is 0, never below", applicant(1000, 5000, 5000, 100'000, 1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(score_credit_application(c.input), c.score) << c.what;
}

TEST(CreditApplicationRecords, ReadWithTheirDefaultsAndRefuseWrongKinds) {
  const auto minimal = json::from_text<CreditApplicationInput>(
      R"({"customer_name":"Amal","requested_amount_cents":100,"requested_term_months":12})");
  ASSERT_TRUE(minimal) << minimal.error().message;
  EXPECT_EQ(minimal->customer_phone, "");
  EXPECT_EQ(minimal->monthly_income_cents, 0);
  EXPECT_FALSE(minimal->customer_id_number || minimal->guarantor_name || minimal->document_paths || minimal->created_by);

  const struct {
    const char* text;
    const char* error_part;
  } refused[] = {
      {R"({"customer_name":"A","requested_amount_cents":100})", "missing field `requested_term_months`"},
      {R"({"customer_name":"A"})", "missing field `requested_amount_cents`"},
      {R"({"customer_name":"A","requested_amount_cents":1,"requested_term_months":2147483648})", "invalid value"},
      {R"({"customer_name":"A","requested_amount_cents":1.5,"requested_term_months":1})", "invalid type"},
      {R"({"customer_name":"A","customer_phone":null,"requested_amount_cents":1,"requested_term_months":1})",
       "invalid type"},
      {R"({"customer_name":"A","requested_amount_cents":1,"requested_term_months":1,"document_paths":["a"]})",
       "invalid type"},
      {R"(["A","",null,null,null,0,0,0])", "invalid length 8"},
  };
  for (const auto& r : refused) {
    const auto read = json::from_text<CreditApplicationInput>(r.text);
    ASSERT_FALSE(read) << r.text;
    EXPECT_NE(read.error().message.find(r.error_part), std::string::npos) << read.error().message;
  }
  // The array form: positions after the term may be left out.
  const auto short_array = json::from_text<CreditApplicationInput>(R"(["A","0600",null,null,null,5,4,3,200,6])");
  ASSERT_TRUE(short_array) << short_array.error().message;
  EXPECT_EQ(short_array->requested_term_months, 6);
  EXPECT_FALSE(short_array->created_by);

  const auto decision = json::from_text<CreditDecisionInput>(R"({"decision":"approved","approved_term_months":null})");
  ASSERT_TRUE(decision) << decision.error().message;
  EXPECT_FALSE(decision->approved_term_months || decision->reason || decision->decided_by);
  EXPECT_TRUE(json::from_text<CreditDecisionInput>(R"(["rejected"])"));
  const auto undecided = json::from_text<CreditDecisionInput>("{}");
  ASSERT_FALSE(undecided);
  EXPECT_NE(undecided.error().message.find("missing field `decision`"), std::string::npos);
}

}  // namespace
}  // namespace pos::customers
