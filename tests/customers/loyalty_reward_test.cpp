// The reward catalogue through its commands: creation with its checks and
// idempotency, update and archiving under the expected version, the list,
// and redemption taking the points once.
#include <gtest/gtest.h>

#include "customers/loyalty_records.hpp"
#include "customers/loyalty_reward_rules.hpp"
#include "loyalty_test_support.hpp"

namespace pos::test {
namespace {

class LoyaltyRewards : public LoyaltyTest {
 protected:
  std::string create(const std::string& input, const std::string& key) {
    return call_text("loyalty_create_reward", R"({"input":)" + input + R"(,"idempotencyKey":")" + key + R"("})");
  }
  customers::LoyaltyRewardRecord created(const std::string& input, const std::string& key) {
    const auto answer = create(input, key);
    auto record = json::from_text<customers::LoyaltyRewardRecord>(answer);
    EXPECT_TRUE(record) << answer;
    return record.value_or(customers::LoyaltyRewardRecord{});
  }
  std::string redeem(const std::string& customer, const std::string& reward, const std::string& key) {
    return call_text("loyalty_redeem_reward", R"({"customerId":")" + customer + R"(","rewardId":")" + reward +
                                                  R"(","idempotencyKey":")" + key + R"("})");
  }
};

constexpr const char* kCoffee = R"({"name":"  Coffee  ","points_cost":100,"reward_type":"free_product","reward_value":1})";

TEST_F(LoyaltyRewards, CreateAppliesDefaultsAndChecksTheInputBeforeTheKey) {
  const auto coffee = created(kCoffee, "c-1");
  EXPECT_EQ(coffee.name, "Coffee");
  EXPECT_EQ(coffee.description, "");
  EXPECT_EQ(coffee.product_barcode, std::nullopt);
  EXPECT_TRUE(coffee.applicable_categories.empty());
  EXPECT_TRUE(coffee.active);
  EXPECT_EQ(coffee.max_redemptions, 0);
  EXPECT_EQ(coffee.version, 1);
  EXPECT_EQ(coffee.reward_value, 1.0);
  EXPECT_EQ(coffee.id.rfind("loyalty-reward-", 0), 0u);
  EXPECT_EQ(scalar_int("SELECT reward_value_micros FROM loyalty_rewards"), 1'000'000);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'loyalty.reward_created'"), 1);

  // Same key, same input: the first record; any change of the input: refused.
  EXPECT_EQ(created(kCoffee, "c-1"), coffee);
  EXPECT_EQ(create(R"({"name":"  Coffee   ","points_cost":100,"reward_type":"free_product","reward_value":1})", "c-1"),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  EXPECT_EQ(create(kCoffee, "  "), "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REQUIRED");

  const std::string prefix = "ERR: Invalid parameter name: ";
  std::string hundred_categories = "[";
  for (int i = 0; i < 101; ++i) hundred_categories += std::string(i ? "," : "") + "\"c\"";
  hundred_categories += "]";
  struct Case {
    std::string input;
    std::string code;
  };
  const Case cases[] = {
      {R"({"name":"  ","points_cost":1,"reward_type":"custom","reward_value":1})", "LOYALTY_REWARD_TEXT_INVALID"},
      {R"({"name":")" + std::string(121, 'n') + R"(","points_cost":1,"reward_type":"custom","reward_value":1})",
       "LOYALTY_REWARD_TEXT_INVALID"},
      {R"({"name":"A","points_cost":0,"reward_type":"custom","reward_value":1})", "LOYALTY_REWARD_POINTS_INVALID"},
      {R"({"name":"A","points_cost":1000000001,"reward_type":"custom","reward_value":1})",
       "LOYALTY_REWARD_POINTS_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"Custom","reward_value":1})", "LOYALTY_REWARD_TYPE_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":" custom","reward_value":1})", "LOYALTY_REWARD_TYPE_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":0})", "LOYALTY_REWARD_VALUE_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":-1})", "LOYALTY_REWARD_VALUE_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":1000000000.5})",
       "LOYALTY_REWARD_VALUE_INVALID"},
      // Rounds to no millionth at all.
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":0.0000004})",
       "LOYALTY_REWARD_VALUE_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":1,"max_redemptions":-1})",
       "LOYALTY_REWARD_LIMIT_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":1,"applicable_categories":)" +
           hundred_categories + "}",
       "LOYALTY_REWARD_LIMIT_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":1,"applicable_categories":["  "]})",
       "LOYALTY_REWARD_CATEGORY_INVALID"},
      {R"({"name":"A","points_cost":1,"reward_type":"custom","reward_value":1,"product_barcode":"NOPE"})",
       "LOYALTY_REWARD_PRODUCT_NOT_FOUND"},
  };
  for (const auto& c : cases) EXPECT_EQ(create(c.input, "c-1"), prefix + c.code) << c.input;

  // Arguments are read before the guard: a missing value never reaches it.
  EXPECT_EQ(create(R"({"name":"A","points_cost":1,"reward_type":"custom"})", "x").rfind("ERR: invalid args `input`", 0),
            0u);
  EXPECT_EQ(denied_rows(), 0);
}

TEST_F(LoyaltyRewards, StoresValuesAndTextsAsTheRulesSay) {
  const auto big = created(R"({"name":"Big","points_cost":1000000000,"reward_type":"discount_percent",)"
                           R"("reward_value":1000000000,"product_barcode":"   ","applicable_categories":["a","a"]})",
                           "big");
  EXPECT_EQ(big.product_barcode, std::nullopt);
  EXPECT_EQ((big.applicable_categories), (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(scalar_int("SELECT reward_value_micros FROM loyalty_rewards WHERE name = 'Big'"), 1'000'000'000'000'000);
  const auto odd = created(R"({"name":"Odd","points_cost":5,"reward_type":"discount_fixed","reward_value":12.3456789})",
                           "odd");
  EXPECT_EQ(odd.reward_value, 12.345679);
  // The array form of the input is read too.
  const auto array_form = created(R"(["Tea","",5,"custom",2.5])", "array");
  EXPECT_EQ(array_form.reward_value, 2.5);
  EXPECT_TRUE(array_form.active);
}

TEST_F(LoyaltyRewards, UpdateAndArchiveNeedTheCurrentVersion) {
  const auto coffee = created(kCoffee, "c-1");
  const auto update = [&](std::int64_t version, const std::string& input, const std::string& id) {
    return call_text("loyalty_update_reward", R"({"id":")" + id + R"(","expectedVersion":)" +
                                                  std::to_string(version) + R"(,"input":)" + input + "}");
  };
  const std::string inactive = R"({"name":"Espresso","points_cost":150,"reward_type":"custom","reward_value":2,"active":false})";
  auto updated = json::from_text<customers::LoyaltyRewardRecord>(update(1, inactive, coffee.id));
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->version, 2);
  EXPECT_EQ(updated->name, "Espresso");
  EXPECT_FALSE(updated->active);
  EXPECT_EQ(update(1, inactive, coffee.id), "ERR: Invalid parameter name: LOYALTY_REWARD_VERSION_CONFLICT");
  EXPECT_EQ(update(2, inactive, " " + coffee.id), "ERR: Query returned no rows");  // ids are not trimmed here
  EXPECT_EQ(json::from_text<customers::LoyaltyRewardRecord>(
                scalar_text("SELECT old_value FROM audit_log WHERE action = 'loyalty.reward_updated'")),
            coffee);

  const auto tea = created(R"({"name":"Tea","points_cost":10,"reward_type":"custom","reward_value":1})", "t-1");
  // Inactive rewards are listed, newest first.
  exec("UPDATE loyalty_rewards SET created_at = '2026-01-01' WHERE id = '" + coffee.id + "'");
  const auto listed = json::from_text<std::vector<customers::LoyaltyRewardRecord>>(call_text("loyalty_list_rewards", "{}"));
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].id, tea.id);

  const auto remove = [&](const std::string& id, std::int64_t version) {
    return call_text("loyalty_delete_reward", R"({"id":")" + id + R"(","expectedVersion":)" + std::to_string(version) + "}");
  };
  EXPECT_EQ(remove(coffee.id, 1), "ERR: Invalid parameter name: LOYALTY_REWARD_VERSION_CONFLICT");
  EXPECT_EQ(remove(coffee.id, 2), "1");
  EXPECT_EQ(remove(coffee.id, 3), "ERR: Invalid parameter name: LOYALTY_REWARD_VERSION_CONFLICT");
  EXPECT_EQ(remove("nobody", 1), "ERR: Invalid parameter name: LOYALTY_REWARD_VERSION_CONFLICT");
  EXPECT_EQ(update(3, inactive, coffee.id), "ERR: Query returned no rows");
  EXPECT_EQ(scalar_text("SELECT severity || '|' || details FROM audit_log WHERE action = 'loyalty.reward_deleted'"),
            "warning|Archived a loyalty reward");
  EXPECT_EQ(json::from_text<std::vector<customers::LoyaltyRewardRecord>>(call_text("loyalty_list_rewards", "{}"))->size(),
            1u);
}

TEST_F(LoyaltyRewards, RedemptionTakesThePointsOnceWithinTheLimit) {
  add_customer("C-1", "Amina", 150);
  add_customer("C-2", "Bilal", 10);
  const auto coffee = created(
      R"({"name":"Coffee","points_cost":150,"reward_type":"free_product","reward_value":1,"max_redemptions":1})", "c");

  const auto first = redeem(" C-1 ", " " + coffee.id + " ", "r-1");
  auto record = json::from_text<customers::LoyaltyTransactionRecord>(first);
  ASSERT_TRUE(record) << first;
  EXPECT_EQ(record->type, "redeem");
  EXPECT_EQ(record->points, -150);
  EXPECT_EQ(record->balance_after, 0);  // a balance equal to the cost is enough
  EXPECT_EQ(record->reference, "Redeemed: Coffee");
  EXPECT_EQ(record->reward_id, coffee.id);
  EXPECT_EQ(redeem("C-1", coffee.id, "r-1"), first);  // replay
  EXPECT_EQ(balance("C-1"), 0);
  EXPECT_EQ(scalar_int("SELECT version FROM customers WHERE customer_id = 'C-1'"), 2);
  EXPECT_EQ(scalar_text("SELECT times_redeemed || '/' || version FROM loyalty_rewards"), "1/2");
  EXPECT_EQ(scalar_text("SELECT details || '|' || new_value FROM audit_log WHERE action = 'loyalty.reward_redeemed'"),
            "Redeemed Coffee for Amina|" + std::string(R"({"loyalty_points":0,"reward_id":")") + coffee.id + "\"}");

  const std::string prefix = "ERR: Invalid parameter name: ";
  add_customer("C-3", "Rich", 10'000);
  EXPECT_EQ(redeem("C-3", coffee.id, "r-2"), prefix + "LOYALTY_REWARD_LIMIT_REACHED");
  EXPECT_EQ(redeem("C-2", coffee.id, "r-3"), prefix + "LOYALTY_POINTS_INSUFFICIENT");
  EXPECT_EQ(redeem("C-2", "nope", "r-4"), prefix + "LOYALTY_REWARD_NOT_FOUND");
  EXPECT_EQ(redeem("C-404", coffee.id, "r-5"), prefix + "CUSTOMER_NOT_FOUND");
  EXPECT_EQ(redeem("C-2", coffee.id, " "), prefix + "LOYALTY_REDEMPTION_INPUT_REQUIRED");
  EXPECT_EQ(redeem("C-2", coffee.id, "c"), prefix + "IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  const auto off = created(R"({"name":"Off","points_cost":99999,"reward_type":"custom","reward_value":1,"active":false})",
                           "off");
  EXPECT_EQ(redeem("C-2", off.id, "r-6"), prefix + "LOYALTY_REWARD_INACTIVE");  // before the balance
  EXPECT_EQ(balance("C-3"), 10'000);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM loyalty_transactions"), 1);

  const auto manager = sign_in("Manager", "cashier");
  set_override(manager.id, "loyalty.manage", true);
  set_override(manager.id, "loyalty.adjust", false);
  EXPECT_EQ(redeem("C-3", coffee.id, "r-7"), "ERR: Permission denied: loyalty.adjust");
}

TEST(LoyaltyRewardValue, RoundsHalfAwayAndRefusesWhatRoundsToNothing) {
  EXPECT_EQ(customers::reward_value_to_micros(12.5), 12'500'000);
  EXPECT_EQ(customers::reward_value_to_micros(0.0000005), 1);
  EXPECT_FALSE(customers::reward_value_to_micros(0.0000004));
  EXPECT_FALSE(customers::reward_value_to_micros(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(customers::reward_value_to_micros(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(customers::reward_value_to_micros(1e9), 1'000'000'000'000'000);
}

}  // namespace
}  // namespace pos::test
