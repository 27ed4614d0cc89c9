// Bonus points by staff: the checks, the balance with its one ledger row and
// audit entry, and idempotency under the key; the record forms it answers.
#include <gtest/gtest.h>

#include <future>
#include <limits>

#include "base/crypto_text.hpp"
#include "customers/loyalty_records.hpp"
#include "loyalty_test_support.hpp"

namespace pos::test {
namespace {

class LoyaltyBonus : public LoyaltyTest {
 protected:
  std::string bonus(const std::string& customer, std::int64_t points, const std::string& reference,
                    const std::string& key) {
    auto body = json::Value::object({{"customerId", customer},
                                     {"points", points},
                                     {"reference", reference},
                                     {"idempotencyKey", key}});
    return call_text("loyalty_add_bonus", json::json_value_to_text(body));
  }
};

TEST_F(LoyaltyBonus, ChecksComeInOrderBeforeAnythingIsRead) {
  add_customer("C-1", "Amina", 0);
  std::string letters;
  for (int i = 0; i < 500; ++i) letters += "\xC3\xA9";  // é, 1,000 bytes
  struct Case {
    std::string customer;
    std::int64_t points;
    std::string reference;
    std::string key;
    std::string answer;  // prefix of the answer
  };
  const Case cases[] = {
      {"  ", 0, "x", "k1", "ERR: Invalid parameter name: CUSTOMER_AND_IDEMPOTENCY_KEY_REQUIRED"},
      {"C-1", 0, "x", " \t", "ERR: Invalid parameter name: CUSTOMER_AND_IDEMPOTENCY_KEY_REQUIRED"},
      {"C-1", 0, "Thanks", "k1", "ERR: Invalid parameter name: LOYALTY_BONUS_POINTS_INVALID"},
      {"C-1", -5, "Thanks", "k1", "ERR: Invalid parameter name: LOYALTY_BONUS_POINTS_INVALID"},
      {"C-1", 100'000'001, "Thanks", "k1", "ERR: Invalid parameter name: LOYALTY_BONUS_POINTS_INVALID"},
      {"C-1", 5, "ab", "k1", "ERR: Invalid parameter name: LOYALTY_BONUS_REASON_INVALID"},
      {"C-1", 5, letters + "\xC3\xA9", "k1", "ERR: Invalid parameter name: LOYALTY_BONUS_REASON_INVALID"},
      {"C-404", 5, "Thanks", "k1", "ERR: Invalid parameter name: CUSTOMER_NOT_FOUND"},
      {"C-1", 1, "  abc  ", "k2", R"({"id":"loyalty-tx-)"},
      {"C-1", 100'000'000, letters, "k3", R"({"id":"loyalty-tx-)"},
  };
  for (const auto& c : cases) {
    const auto answer = bonus(c.customer, c.points, c.reference, c.key);
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.points << " " << c.reference.size();
  }
  EXPECT_EQ(balance("C-1"), 100'000'001);
  EXPECT_EQ(scalar_text("SELECT group_concat(reference, ',') FROM loyalty_transactions WHERE reference = 'abc'"),
            "abc");
  // The failed key "k1" stored nothing: it works once the customer exists.
  add_customer("C-404", "Late", 0);
  EXPECT_EQ(bonus("C-404", 5, "Thanks", "k1").rfind(R"({"id":"loyalty-tx-)", 0), 0u);
}

TEST_F(LoyaltyBonus, WritesBalanceLedgerOperationAndAuditTogether) {
  add_customer("C-1", "Amina", 40);
  const auto answer = bonus(" C-1 ", 60, " Birthday ", "bonus-1");
  auto record = json::from_text<customers::LoyaltyTransactionRecord>(answer);
  ASSERT_TRUE(record) << answer;
  EXPECT_EQ(record->customer_id, "C-1");
  EXPECT_EQ(record->customer_name, "Amina");
  EXPECT_EQ(record->type, "bonus");
  EXPECT_EQ(record->points, 60);
  EXPECT_EQ(record->balance_after, 100);
  EXPECT_EQ(record->reference, "Birthday");
  EXPECT_EQ(record->created_at, "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(record->created_by, "Owner");
  EXPECT_EQ(answer.find(R"("sale_id":null,"reward_id":null)") != std::string::npos, true) << answer;

  EXPECT_EQ(balance("C-1"), 100);
  EXPECT_EQ(scalar_int("SELECT version FROM customers WHERE customer_id = 'C-1'"), 2);
  EXPECT_EQ(scalar_int("SELECT created_by_user_id FROM loyalty_transactions"), owner_.id);
  EXPECT_EQ(scalar_text("SELECT operation_kind || '|' || request_hash || '|' || result_json FROM loyalty_operations"),
            "bonus|" + sha256_hex(R"({"customer_id":"C-1","points":60,"reference":"Birthday"})") + "|" + answer);
  EXPECT_EQ(scalar_text("SELECT details || '|' || entity_id || '|' || old_value || '|' || new_value FROM audit_log "
                        "WHERE action = 'loyalty.bonus_added'"),
            R"(Added 60 loyalty points to Amina|C-1|{"loyalty_points":40}|{"loyalty_points":100,"reason":"Birthday"})");
}

TEST_F(LoyaltyBonus, SameKeyReplaysTheFirstRecordAndOtherRequestsAreRefused) {
  add_customer("C-1", "Amina", 0);
  const auto first = bonus("C-1", 10, "Welcome gift", "k");
  ASSERT_EQ(first.rfind(R"({"id":"loyalty-tx-)", 0), 0u) << first;
  // Surrounding white space is not part of the request.
  EXPECT_EQ(bonus(" C-1", 10, "Welcome gift  ", " k "), first);
  exec("UPDATE customers SET deleted_at = '2026-02-01', loyalty_points = 3 WHERE customer_id = 'C-1'");
  EXPECT_EQ(bonus("C-1", 10, "Welcome gift", "k"), first);  // even after the customer is gone

  const std::string reused = "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST";
  EXPECT_EQ(bonus("C-1", 11, "Welcome gift", "k"), reused);
  EXPECT_EQ(bonus("C-1", 10, "Welcome  gift", "k"), reused);
  EXPECT_EQ(call_text("loyalty_expire_points", R"({"idempotencyKey":"k"})"), reused);  // one key space
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM loyalty_transactions"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'loyalty.bonus_added'"), 1);

  // A stored result that no longer reads is refused, not answered.
  exec("INSERT INTO loyalty_operations VALUES ('broken', 'bonus', '" +
       sha256_hex(R"({"customer_id":"C-2","points":5,"reference":"Thanks"})") +
       R"(', '{"id":"x","points":5.0}', '2026-01-01'))");
  EXPECT_EQ(bonus("C-2", 5, "Thanks", "broken"), "ERR: Invalid parameter name: LOYALTY_STORED_OPERATION_INVALID");
}

TEST_F(LoyaltyBonus, RacingCallsWithOneKeyApplyOnce) {
  add_customer("C-1", "Amina", 0);
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(std::async(std::launch::async, [this] { return bonus("C-1", 25, "Event day", "same"); }));
  std::vector<std::string> texts;
  for (auto& answer : answers) texts.push_back(answer.get());
  for (const auto& text : texts) EXPECT_EQ(text, texts.front());
  EXPECT_EQ(balance("C-1"), 25);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM loyalty_transactions"), 1);
}

TEST_F(LoyaltyBonus, RefusesTwinsAndBalancesThatWouldOverflow) {
  add_customer("TWIN", "One", 0);
  add_customer("TWIN", "Two", 0);
  add_customer("BIG", "Big", std::numeric_limits<std::int64_t>::max() - 5);
  EXPECT_EQ(bonus("TWIN", 5, "Thanks", "a"), "ERR: Invalid parameter name: CUSTOMER_ID_NOT_UNIQUE");
  EXPECT_EQ(bonus("BIG", 6, "Thanks", "b"), "ERR: Invalid parameter name: LOYALTY_BALANCE_OVERFLOW");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM loyalty_operations"), 0);

  const auto clerk = sign_in("Clerk", "cashier");
  set_override(clerk.id, "loyalty.adjust", false);
  EXPECT_EQ(bonus("BIG", 1, "Thanks", "c"), "ERR: Permission denied: loyalty.adjust");
  EXPECT_EQ(call_text("loyalty_add_bonus", R"({"customerId":"BIG","points":1.5,"reference":"abc","idempotencyKey":"d"})")
                .rfind("ERR: invalid args `points`", 0),
            0u);
}

TEST(LoyaltyRecordForms, ReadBackWhatTheyWriteAndRefuseLooseTexts) {
  using customers::LoyaltyTransactionRecord;
  const LoyaltyTransactionRecord row{"tx-1", "C-1", "Amina", "bonus", 5, 5, "Gift", std::nullopt, std::nullopt,
                                     "2026-01-01T00:00:00+00:00", "Owner"};
  const auto text = json::to_text(row);
  EXPECT_EQ(text, R"({"id":"tx-1","customer_id":"C-1","customer_name":"Amina","type":"bonus","points":5,)"
                  R"("balance_after":5,"reference":"Gift","sale_id":null,"reward_id":null,)"
                  R"("created_at":"2026-01-01T00:00:00+00:00","created_by":"Owner"})");
  EXPECT_EQ(json::from_text<LoyaltyTransactionRecord>(text), row);
  EXPECT_EQ(json::from_text<LoyaltyTransactionRecord>(
                R"({"customer_row_id":4,"id":"tx-1","customer_id":"C-1","customer_name":"Amina","type":"bonus",)"
                R"("points":5,"balance_after":5,"reference":"Gift","created_at":"2026-01-01T00:00:00+00:00",)"
                R"("created_by":"Owner"})"),
            row);
  EXPECT_FALSE(json::from_text<LoyaltyTransactionRecord>(
      R"({"id":"tx-1","customer_id":"C-1","customer_name":"Amina","type":"bonus","points":5.0,"balance_after":5,)"
      R"("reference":"Gift","created_at":"x","created_by":"Owner"})"));
  EXPECT_FALSE(json::from_text<LoyaltyTransactionRecord>(
      R"({"id":"tx-1","type":"bonus","customer_id":"C-1","customer_name":"Amina","type":"bonus","points":5,)"
      R"("balance_after":5,"reference":"Gift","created_at":"x","created_by":"Owner"})"));

  customers::LoyaltyRewardRecord reward;
  reward.reward_value = 10'000'000 / 1'000'000.0;
  EXPECT_NE(json::to_text(reward).find(R"("reward_value":10.0,)"), std::string::npos);
  reward.reward_value = 2'500'000 / 1'000'000.0;
  EXPECT_NE(json::to_text(reward).find(R"("reward_value":2.5,)"), std::string::npos);
  EXPECT_EQ(json::to_text(customers::LoyaltyTransactionPage{}),
            R"({"transactions":[],"next_before_created_at":null,"next_before_id":null,"total_matching":0})");
}

}  // namespace
}  // namespace pos::test
