// Party credit limits: versions, trimmed keys, the stronger permission of
// the set, pages on one snapshot, and the ceilings at posting time.
#include <gtest/gtest.h>

#include "deal_money_test_support.hpp"

namespace pos::phone {
namespace {

using test::DealMoneyTest;

class DealPartyLimits : public DealMoneyTest {
 protected:
  std::string set_limit(const std::string& key_json, std::int64_t we_owe, std::int64_t they_owe,
                        std::int64_t version, const std::string& idempotency_key) {
    return call_text("phone_party_credit_limit_set",
                     R"({"partyKey":)" + key_json + R"(,"maxWeOweCents":)" + std::to_string(we_owe) +
                         R"(,"maxTheyOweCents":)" + std::to_string(they_owe) + R"(,"expectedVersion":)" +
                         std::to_string(version) + R"(,"idempotencyKey":")" + idempotency_key + "\"}");
  }
};

TEST_F(DealPartyLimits, VersionsAndTrimmedKeys) {
  sign_in("Mona", "admin");
  const std::string key = R"("phone-customer:cin:AB1")";
  EXPECT_EQ(call_text("phone_party_credit_limit_get", R"({"partyKey":"phone-customer:cin:AB1"})"),
            R"({"max_they_owe_cents":0,"max_we_owe_cents":0,"party_key":"phone-customer:cin:AB1","version":0})");
  EXPECT_EQ(set_limit(key, 100, 200, 1, "k0"),
            "ERR: Invalid parameter name: version conflict: expected 1, current 0");

  // A padded key is the same party: stored, answered and found trimmed.
  EXPECT_EQ(set_limit(R"("  phone-customer:cin:AB1 ")", 50000, 100000, 0, "k1"),
            R"({"max_they_owe_cents":100000,"max_we_owe_cents":50000,"party_key":"phone-customer:cin:AB1",)"
            R"("updated_at":"2026-03-01T10:00:00.250+00:00","version":1})");
  EXPECT_EQ(scalar_text("SELECT party_key || '|' || idempotency_key || '|' || created_by_name FROM "
                        "phone_party_credit_limits"),
            "phone-customer:cin:AB1|k1|Mona");
  EXPECT_NE(call_text("phone_party_credit_limit_get", R"({"partyKey":" phone-customer:cin:AB1\t"})")
                .find(R"("version":1)"),
            std::string::npos);

  ASSERT_EQ(set_limit(key, 1, 2, 1, "k2").rfind("ERR", 0), std::string::npos);
  ASSERT_EQ(set_limit(key, 3, 4, 2, "k3").rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(set_limit(key, 5, 6, 2, "k4"), "ERR: Invalid parameter name: version conflict: expected 2, current 3");
  EXPECT_NE(set_limit(key, 0, 0, 3, "k4").find(R"("version":4)"), std::string::npos);
  // A replay answers the stored object, even though the row moved on.
  EXPECT_NE(set_limit(key, 3, 4, 2, "k3").find(R"("max_we_owe_cents":3)"), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT version FROM phone_party_credit_limits"), 4);

  const std::string refused = "ERR: Invalid parameter name: valid party key and non-negative limits are required";
  EXPECT_EQ(set_limit(R"("   ")", 1, 1, 0, "k5"), refused);
  EXPECT_EQ(set_limit(key, -1, 1, 4, "k5"), refused);
  EXPECT_EQ(set_limit(key, 1, -1, 4, "k5"), refused);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_operations WHERE command='phone_deal.set_party_credit_limit'"),
            4);
  EXPECT_EQ(scalar_text("SELECT COALESCE(deal_id,'none') FROM phone_deal_operations LIMIT 1"), "none");
}

// Reading limits takes the deal guard; lifting a ceiling also takes the
// customer-credit key, which a technician does not hold.
TEST_F(DealPartyLimits, SettingACeilingNeedsTheCustomerCreditKey) {
  const auto tech = sign_in("Tarek", "technician");
  EXPECT_NE(call_text("phone_party_credit_limit_get", R"({"partyKey":"k"})").find(R"("version":0)"),
            std::string::npos);
  EXPECT_EQ(call_text("phone_party_credit_limit_list_page", R"({"limit":5})").rfind("ERR", 0), std::string::npos);
  const auto denied_before = denied_rows();
  EXPECT_EQ(set_limit(R"("k")", 1, 1, 0, "t1"), "ERR: Permission denied: customer_credit.adjust");
  EXPECT_EQ(denied_rows(), denied_before + 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_party_credit_limits"), 0);
  set_override(tech.id, "customer_credit.adjust", true);
  EXPECT_NE(set_limit(R"("k")", 1, 1, 0, "t1").find(R"("version":1)"), std::string::npos);

  sign_in("Nadia", "cashier");
  EXPECT_EQ(call_text("phone_party_credit_limit_get", R"({"partyKey":"k"})"), "ERR: Permission denied");
}

// Pages walk newest change first on one snapshot: a limit changed after the
// first page stays out of the later pages.
TEST_F(DealPartyLimits, PagesKeepTheirSnapshot) {
  sign_in("Mona", "admin");
  for (int i = 0; i < 5; ++i) {
    exec(std::string("INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,") +
         test::kSeedColumns + ") VALUES ('pcl_" + std::to_string(i) + "','party-" + std::to_string(i) + "',0," +
         std::to_string(i) + "," + test::kSeedValues + ")");
  }
  EXPECT_EQ(call_text("phone_party_credit_limit_list_page", R"({"limit":2,"beforeId":"pcl_3"})"),
            "ERR: Invalid parameter name: both keyset cursor fields are required together");

  auto first = call_json("phone_party_credit_limit_list_page", R"({"limit":2})");
  ASSERT_TRUE(first.get("items")) << json::json_value_to_text(first);
  EXPECT_EQ(json::json_value_to_text(*first.get("items")),
            R"([{"id":"pcl_4","max_they_owe_cents":4,"max_we_owe_cents":0,"party_key":"party-4",)"
            R"("updated_at":"2026-01-01T00:00:00+00:00","version":1},{"id":"pcl_3","max_they_owe_cents":3,)"
            R"("max_we_owe_cents":0,"party_key":"party-3","updated_at":"2026-01-01T00:00:00+00:00","version":1}])");
  EXPECT_TRUE(first.get("has_more")->as_bool());
  EXPECT_EQ(first.get("scan_as_of")->as_string(), "2026-03-01T10:00:00.250+00:00");

  // party-1 changes after the snapshot (a later clock).
  exec("UPDATE phone_party_credit_limits SET updated_at='2026-03-01T11:00:00+00:00',version=2 WHERE id='pcl_1'");
  const auto cursor = *first.get("next_cursor");
  auto second = call_json("phone_party_credit_limit_list_page",
                          R"({"limit":2,"beforeUpdatedAt":")" + cursor.get("before_updated_at")->as_string() +
                              R"(","beforeId":")" + cursor.get("before_id")->as_string() +
                              R"(","asOfUpdatedAt":" 2026-03-01T10:00:00.250+00:00 "})");
  std::string ids;
  for (const auto& item : second.get("items")->as_array()) ids += item.get("id")->as_string() + " ";
  EXPECT_EQ(ids, "pcl_2 pcl_0 ");
  EXPECT_FALSE(second.get("has_more")->as_bool());
  ASSERT_FALSE(second.get("next_cursor")->is_null());  // the last page still carries a cursor

  auto past_end = call_json("phone_party_credit_limit_list_page",
                            R"({"limit":0,"beforeUpdatedAt":"2026-01-01T00:00:00+00:00","beforeId":"pcl_0"})");
  EXPECT_TRUE(past_end.get("items")->as_array().empty());
  EXPECT_TRUE(past_end.get("next_cursor")->is_null());
  // Limits below 1 give one item; limits above 200 are capped. A fresh
  // snapshot (now) still leaves out party-1, changed at a later time.
  EXPECT_EQ(call_json("phone_party_credit_limit_list_page", R"({"limit":-5})").get("items")->as_array().size(), 1u);
  EXPECT_EQ(call_json("phone_party_credit_limit_list_page", R"({"limit":500})").get("items")->as_array().size(), 4u);
}

// The ceilings apply to the balance an obligation posting leaves, in both
// directions; a payment never meets them.
TEST_F(DealPartyLimits, CeilingsGuardObligationPostingsOnly) {
  sign_in("Mona", "admin");
  exec(std::string("INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,") +
       test::kSeedColumns + ") VALUES ('pcl_1','phone-customer:cin:AB1',5000,1000," + test::kSeedValues + ")");
  const auto account = add_account("phone-customer:cin:AB1", -4000);
  add_deal("d1", "consignment", "open", account);
  add_consignment("d1", "fixed", 2000, std::nullopt, std::nullopt);
  EXPECT_EQ(call_text("phone_deal_mark_consignment_sold",
                      R"({"dealId":"d1","salePriceCents":9000,"expectedVersion":1,"idempotencyKey":"s1"})"),
            "ERR: Invalid parameter name: party payable limit exceeded by 1000 cents");

  // Lifting the ceiling lets the same sale through.
  ASSERT_EQ(set_limit(R"("phone-customer:cin:AB1")", 6000, 1000, 1, "lift").rfind("ERR", 0), std::string::npos);
  ASSERT_EQ(call_text("phone_deal_mark_consignment_sold",
                      R"({"dealId":"d1","salePriceCents":9000,"expectedVersion":1,"idempotencyKey":"s1"})")
                .rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(balance(account), -6000);

  // A party far beyond its receivable ceiling can still pay.
  const auto owing = add_account("phone-customer:cin:ZZ9", 90000);
  exec(std::string("INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,") +
       test::kSeedColumns + ") VALUES ('pcl_2','phone-customer:cin:ZZ9',0,1000," + test::kSeedValues + ")");
  add_deal("d2", "exchange", "open", owing, "phone-customer:cin:ZZ9");
  add_settlement("d2", "ds_acc", 0, "in", "account", 90000);
  ASSERT_EQ(call_text("phone_deal_record_payment",
                      R"({"dealId":"d2","settlementId":"ds_acc","amountCents":100,"expectedVersion":1,"idempotencyKey":"p"})")
                .rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(balance(owing), 89900);
}

}  // namespace
}  // namespace pos::phone
