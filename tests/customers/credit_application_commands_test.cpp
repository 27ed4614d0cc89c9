// Entering, numbering, listing and deciding consumer credit applications
// through their commands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "customers/customer_commands.hpp"

namespace pos::customers {
namespace {

class CreditApplications : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.clock = [this] { return now_.load(); };
    commands::CommandTable table;
    register_credit_application_commands(table);
    start(std::move(table));
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    const auto answer = call(name, body);
    if (!answer.result) return "<no answer>";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  json::Value call_value(const std::string& name, const std::string& body) {
    const auto answer = call(name, body);
    EXPECT_TRUE(answer.result && *answer.result) << text_of(answer);
    return answer.result && *answer.result ? **answer.result : json::Value();
  }

  static std::string member(const json::Value& value, std::string_view key) {
    const auto* found = value.get(key);
    return found ? json::json_value_to_text(*found) : "<absent>";
  }

  std::string create(const std::string& fields) {
    return call_text("credit_application_create",
                     R"({"input":{"customer_name":"Amal","requested_amount_cents":600000,"requested_term_months":12)" +
                         fields + "}}");
  }

  std::string number_of_last() {
    auto g = guard();
    return db::query_row(*g, "SELECT application_number FROM customer_credit_applications ORDER BY id DESC LIMIT 1",
                         {}, db::read_text)
        .value_or("<none>");
  }

  std::atomic<std::chrono::system_clock::time_point> now_{test::kPinnedNow};
};

TEST_F(CreditApplications, NumbersScoresAndStoresANewApplication) {
  const auto clerk = sign_in("Nadia", "cashier");
  const auto answer = call_value(
      "credit_application_create",
      R"({"input":{"customer_name":"Amal","customer_phone":"0600","monthly_income_cents":500000,)"
      R"("monthly_expenses_cents":300000,"existing_debts_cents":50000,"requested_amount_cents":600000,)"
      R"("requested_term_months":12,"guarantor_name":"   ","product_summary":"Fridge","document_paths":"a.pdf;b.pdf",)"
      R"("created_by":999}})");
  EXPECT_EQ(member(answer, "application_number"), R"("CR-000001")");
  EXPECT_EQ(member(answer, "risk_score"), "86");
  EXPECT_EQ(member(answer, "decision"), R"("pending")");
  EXPECT_EQ(member(answer, "guarantor_name"), R"("   ")");
  EXPECT_EQ(member(answer, "document_paths"), R"("a.pdf;b.pdf")");
  EXPECT_EQ(member(answer, "customer_id_number"), "null");
  EXPECT_EQ(member(answer, "decided_at"), "null");
  EXPECT_EQ(member(answer, "installment_plan_id"), "null");
  // The signed-in user entered it, whatever the record claims.
  EXPECT_EQ(member(answer, "created_by"), std::to_string(clerk.id));
  EXPECT_EQ(call_text("credit_application_get", R"({"id":1})"), json::json_value_to_text(answer));

  // Refused amounts use up no number.
  for (const auto* fields : {R"(,"requested_amount_cents":0)", R"(,"requested_term_months":0)"}) {
    const std::string body = std::string(R"({"input":{"customer_name":"A","requested_amount_cents":5,)"
                                         R"("requested_term_months":3)") +
                             fields + "}}";
    EXPECT_EQ(call_text("credit_application_create", body), "ERR: Invalid parameter name: amount and term must be > 0");
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credit_applications"), 1);
  const auto second = create("");
  EXPECT_EQ(second, call_text("credit_application_get", R"({"id":2})"));
  EXPECT_EQ(number_of_last(), "CR-000002");

  // One more than the highest "CR-" number; others take no part.
  const struct {
    const char* stored;
    const char* next;
  } numbers[] = {{"CR-000041", "CR-000042"}, {"CR-099999", "CR-100000"}, {"XX-999999", "CR-100001"},
                 {"CR-1234567", "CR-1234568"}};
  for (const auto& n : numbers) {
    exec(std::string("INSERT INTO customer_credit_applications (application_number, customer_name) VALUES ('") +
         n.stored + "', 'Seed')");
    create("");
    EXPECT_EQ(number_of_last(), n.next) << n.stored;
  }

  session_.clear();
  EXPECT_EQ(create(""), "ERR: Authentication required");
  EXPECT_EQ(call_text("credit_application_get", R"({"id":1})"), "ERR: Authentication required");
}

TEST_F(CreditApplications, OnlyAnAdministratorDecidesAndEachDecisionReplacesTheLast) {
  sign_in("Nadia", "cashier");
  create("");
  create("");
  EXPECT_EQ(call_text("credit_application_decide", R"({"id":1,"decision":{"decision":"approved"}})"),
            "ERR: Administrator access required");
  EXPECT_EQ(denied_rows(), 1);

  const auto owner = sign_in("Salma", "admin");
  const auto approved = call_value(
      "credit_application_decide",
      R"({"id":1,"decision":{"decision":"approved","reason":"steady income","approved_amount_cents":500000,)"
      R"("approved_term_months":10,"approved_apr_basis_points":1250,"decided_by":777}})");
  EXPECT_EQ(member(approved, "decision"), R"("approved")");
  EXPECT_EQ(member(approved, "decision_reason"), R"("steady income")");
  EXPECT_EQ(member(approved, "approved_amount_cents"), "500000");
  EXPECT_EQ(member(approved, "approved_apr_basis_points"), "1250");
  EXPECT_EQ(member(approved, "decided_by"), std::to_string(owner.id));
  EXPECT_EQ(member(approved, "decided_at"), R"("2026-03-01 10:00:00")");
  EXPECT_EQ(member(approved, "updated_at"), R"("2026-03-01 10:00:00")");

  now_ = test::kPinnedNow + std::chrono::hours(2);
  const auto rejected = call_value("credit_application_decide", R"({"id":1,"decision":{"decision":"rejected"}})");
  for (const auto* key : {"decision_reason", "approved_amount_cents", "approved_term_months", "approved_apr_basis_points"})
    EXPECT_EQ(member(rejected, key), "null") << key;
  EXPECT_EQ(member(rejected, "decided_at"), R"("2026-03-01 12:00:00")");
  EXPECT_EQ(member(rejected, "risk_score"), member(approved, "risk_score"));

  EXPECT_EQ(call_text("credit_application_decide", R"({"id":2,"decision":{"decision":"Approved"}})"),
            "ERR: Invalid parameter name: invalid decision 'Approved'");
  EXPECT_EQ(call_text("credit_application_decide", R"({"id":99,"decision":{"decision":"pending"}})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(call_text("credit_application_get", R"({"id":99})"), "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credit_applications WHERE id = 2 AND decision = 'pending' "
                       "AND decided_at IS NULL"),
            1);
}

TEST_F(CreditApplications, ListsNewestFirstUnderAnExactDecisionFilter) {
  sign_in("Nadia", "cashier");
  EXPECT_EQ(call_text("credit_application_list"), "[]");
  for (int i = 0; i < 3; ++i) create("");
  exec("UPDATE customer_credit_applications SET decision = 'needs_more_info' WHERE id IN (1, 3)");
  exec("UPDATE customer_credit_applications SET created_at = '2026-01-0' || id || ' 08:00:00'");

  const auto ids_of = [&](const std::string& body) {
    std::string ids;
    const auto list = call_value("credit_application_list", body);
    for (const auto& item : list.as_array()) ids += member(item, "id") + " ";
    return ids;
  };
  EXPECT_EQ(ids_of("{}"), "3 2 1 ");
  EXPECT_EQ(ids_of(R"({"decisionFilter":""})"), "3 2 1 ");
  EXPECT_EQ(ids_of(R"({"decisionFilter":null})"), "3 2 1 ");
  EXPECT_EQ(ids_of(R"({"decisionFilter":"needs_more_info"})"), "3 1 ");
  EXPECT_EQ(ids_of(R"({"decisionFilter":"Needs_more_info"})"), "");
}

}  // namespace
}  // namespace pos::customers
