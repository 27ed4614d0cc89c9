// Expiry of old points, first in first out, one "expire" row per customer,
// idempotent under its key for one UTC day and one setting.
#include <gtest/gtest.h>

#include <limits>

#include "base/crypto_text.hpp"
#include "customers/loyalty_expiry_store.hpp"
#include "customers/loyalty_records.hpp"
#include "loyalty_test_support.hpp"

namespace pos::test {
namespace {

// The pinned clock is 2026-03-01T10:00:00.250Z; 365 days back is 2025-03-01.
constexpr const char* kDaysAgo400 = "2025-01-25T10:00:00+00:00";
constexpr const char* kDaysAgo10 = "2026-02-19T10:00:00+00:00";
constexpr const char* kDaysAgo5 = "2026-02-24T10:00:00+00:00";

class LoyaltyExpiry : public LoyaltyTest {
 protected:
  std::vector<customers::LoyaltyTransactionRecord> expire(const std::string& key) {
    const auto answer = call_text("loyalty_expire_points", R"({"idempotencyKey":")" + key + R"("})");
    auto records = json::from_text<std::vector<customers::LoyaltyTransactionRecord>>(answer);
    EXPECT_TRUE(records) << answer;
    return records.value_or(std::vector<customers::LoyaltyTransactionRecord>{});
  }
};

TEST_F(LoyaltyExpiry, OldUnspentPointsExpireOldestFirstNeverAboveTheBalance) {
  // Earned 100 long ago, redeemed 30, earned 50 lately: 70 old points left.
  add_customer("A", "Amina", 120);
  add_ledger_row("a1", "A", "earn", 100, 100, kDaysAgo400);
  add_ledger_row("a2", "A", "redeem", -30, 70, kDaysAgo10);
  add_ledger_row("a3", "A", "earn", 50, 120, kDaysAgo5);
  // The redemption used up the old lot and part of the new one: nothing old left.
  add_customer("B", "Bilal", 30);
  add_ledger_row("b1", "B", "earn", 100, 100, kDaysAgo400);
  add_ledger_row("b2", "B", "bonus", 50, 150, kDaysAgo10);
  add_ledger_row("b3", "B", "redeem", -120, 30, kDaysAgo5);
  // 80 old points in the ledger but a balance of 50.
  add_customer("C", "Chadia", 50);
  add_ledger_row("c1", "C", "earn", 80, 80, kDaysAgo400);
  // Skipped: a deleted customer and a customer with nothing left.
  add_customer("D", "Deleted", 40);
  add_ledger_row("d1", "D", "earn", 40, 40, kDaysAgo400);
  exec("UPDATE customers SET deleted_at = '2026-01-01' WHERE customer_id = 'D'");
  add_customer("E", "Empty", 0);
  add_ledger_row("e1", "E", "earn", 40, 40, kDaysAgo400);
  // Rows of one time are taken in id order: the redemption "f2" comes after "f1".
  add_customer("F", "Fatima", 5);
  add_ledger_row("f2", "F", "redeem", -5, 5, kDaysAgo400);
  add_ledger_row("f1", "F", "earn", 10, 10, kDaysAgo400);

  const auto expired = expire("run-1");
  ASSERT_EQ(expired.size(), 3u);
  EXPECT_EQ(expired[0].customer_id, "A");
  EXPECT_EQ(expired[0].points, -70);
  EXPECT_EQ(expired[0].balance_after, 50);
  EXPECT_EQ(expired[0].type, "expire");
  EXPECT_EQ(expired[0].reference, "Expired points earned before 2025-03-01");
  EXPECT_EQ(expired[0].created_by, "Owner");
  EXPECT_EQ(expired[1].customer_id, "C");
  EXPECT_EQ(expired[1].points, -50);
  EXPECT_EQ(expired[2].customer_id, "F");
  EXPECT_EQ(expired[2].points, -5);
  EXPECT_EQ(balance("A"), 50);
  EXPECT_EQ(balance("B"), 30);
  EXPECT_EQ(balance("C"), 0);
  EXPECT_EQ(balance("D"), 40);
  EXPECT_EQ(scalar_text("SELECT new_value FROM audit_log WHERE action = 'loyalty.points_expired'"),
            R"({"customers":3,"cutoff":"2025-03-01T10:00:00.250+00:00"})");
  EXPECT_EQ(scalar_text("SELECT request_hash FROM loyalty_operations WHERE idempotency_key = 'run-1'"),
            sha256_hex(R"({"expiry_days":365,"cutoff_date":"2025-03-01"})"));

  // The same key the same day answers the first list; a new key finds nothing more.
  const auto replay = expire("run-1");
  EXPECT_EQ(replay.size(), 3u);
  EXPECT_EQ(replay[0], expired[0]);
  EXPECT_TRUE(expire("run-2").empty());
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM loyalty_transactions WHERE transaction_type = 'expire'"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'loyalty.points_expired'"), 1);

  // Another day, or another setting, makes the same key another request.
  const auto next_day = customers::db_loyalty_expire_points(*db_, "run-1", {owner_.id, "Owner"},
                                                            kPinnedNow + std::chrono::hours(24));
  ASSERT_FALSE(next_day);
  EXPECT_EQ(next_day.error().message, "Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  set_config(R"({"points_expiry_days":30})");
  EXPECT_EQ(call_text("loyalty_expire_points", R"({"idempotencyKey":"run-1"})"),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
}

TEST_F(LoyaltyExpiry, SwitchedOffOrZeroDaysStoresAnEmptyRun) {
  add_customer("A", "Amina", 100);
  add_ledger_row("a1", "A", "earn", 100, 100, kDaysAgo400);
  struct Case {
    const char* config;
    const char* key;
    std::int64_t days;
  };
  const Case cases[] = {{R"({"enabled":false})", "off", 365},
                        {R"({"points_expiry_days":0})", "zero", 0},
                        {R"({"points_expiry_days":-5})", "negative", 0}};
  for (const auto& c : cases) {
    set_config(c.config);
    EXPECT_TRUE(expire(c.key).empty()) << c.config;
    EXPECT_EQ(scalar_text(std::string("SELECT result_json FROM loyalty_operations WHERE idempotency_key = '") + c.key +
                          "'"),
              "[]");
  }
  EXPECT_EQ(balance("A"), 100);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'loyalty.points_expired'"), 0);

  // Days above the ceiling act as 36,500 and the request says so.
  set_config(R"({"points_expiry_days":100000})");
  EXPECT_TRUE(expire("far").empty());
  EXPECT_EQ(scalar_text("SELECT request_hash FROM loyalty_operations WHERE idempotency_key = 'far'"),
            sha256_hex(R"({"expiry_days":36500,"cutoff_date":"1926-03-26"})"));
  EXPECT_EQ(call_text("loyalty_expire_points", R"({"idempotencyKey":"  "})"),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REQUIRED");
}

TEST(LoyaltyLots, SpendingTakesFromTheOldestLotsAndDropsWhatIsLeftOver) {
  using customers::LedgerMovement;
  const std::vector<LedgerMovement> movements{{"1", -50, "t0"},  // nothing to take from: dropped
                                              {"2", 100, "t1"}, {"3", 50, "t2"},   {"4", -120, "t3"},
                                              {"5", 10, "t4"},  {"6", -30, "t5"},  {"7", std::numeric_limits<std::int64_t>::min(), "t6"},
                                              {"8", 7, "t7"}};
  const auto lots = customers::unspent_loyalty_lots(movements);
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0].points, 7);
  EXPECT_EQ(lots[0].created_at, "t7");
  const std::vector<LedgerMovement> partial{{"1", 100, "t1"}, {"2", 50, "t2"}, {"3", -120, "t3"}};
  const auto left = customers::unspent_loyalty_lots(partial);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].points, 30);
  EXPECT_EQ(left[0].created_at, "t2");
}

}  // namespace
}  // namespace pos::test
