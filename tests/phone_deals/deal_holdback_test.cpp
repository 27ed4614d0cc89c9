// Holdbacks released on their date (by the UTC day of the pinned clock) and
// forfeited.
#include <gtest/gtest.h>

#include "base/time_text.hpp"
#include "deal_money_test_support.hpp"

namespace pos::phone {
namespace {

using test::DealMoneyTest;

class DealHoldbacks : public DealMoneyTest {
 protected:
  void SetUp() override {
    DealMoneyTest::SetUp();
    sign_in("Mona", "admin");
  }

  void pin_clock_at(const std::string& rfc3339) {
    auto at = parse_rfc3339(rfc3339);
    ASSERT_TRUE(at) << rfc3339;
    pin_clock(*at);
  }

  std::string release(const std::string& deal, const std::string& key) {
    return call_text("phone_deal_release_holdback", R"({"dealId":")" + deal + R"(","expectedVersion":)" +
                                                        std::to_string(version_of(deal)) + R"(,"idempotencyKey":")" +
                                                        key + "\"}");
  }
  std::string forfeit(const std::string& deal, const std::string& reason, const std::string& key) {
    return call_text("phone_deal_forfeit_holdback", R"({"dealId":")" + deal + R"(","reason":")" + reason +
                                                        R"(","expectedVersion":)" + std::to_string(version_of(deal)) +
                                                        R"(,"idempotencyKey":")" + key + "\"}");
  }
};

// A purchase of 100,000 paid 80,000 in cash with 20,000 held back until
// 1 March: the evening before (UTC) the release is refused, on the day it
// makes the 20,000 an unpaid account settlement the shop owes, posted to the
// seller's account, and the deal stays open until that is paid.
TEST_F(DealHoldbacks, ReleasedOnItsDateAndRefusedTheDayBefore) {
  const auto account = add_account("phone-customer:cin:AB1", 0);
  add_deal("d1", "purchase", "open", account);
  add_settlement("d1", "ds_cash", 0, "out", "cash", 80000, 80000);
  add_holdback("d1", 20000, "2026-03-01T09:00:00+00:00");

  pin_clock_at("2026-02-28T23:59:59+00:00");
  EXPECT_EQ(release("d1", "r1"), "ERR: Invalid parameter name: holdback cannot be released before release_after");
  pin_clock_at("2026-03-01T00:00:01+01:00");  // still 28 February in UTC
  EXPECT_EQ(release("d1", "r1"), "ERR: Invalid parameter name: holdback cannot be released before release_after");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_settlements"), 1);

  pin_clock_at("2026-03-01T00:00:01+00:00");
  auto answer = json::parse_json_value_text(release("d1", "r1"));
  ASSERT_TRUE(answer && answer->get("status")) << (answer ? json::json_value_to_text(*answer) : "");
  EXPECT_EQ(answer->get("status")->as_string(), "open");
  EXPECT_EQ(scalar_text("SELECT settlement_order || ' ' || direction || ' ' || method || ' ' || amount_cents || ' ' "
                        "|| paid_cents || ' ' || due_date || ' ' || note FROM phone_deal_settlements WHERE id<>'ds_cash'"),
            "1 out account 20000 0 2026-03-01T09:00:00+00:00 Released holdback");
  EXPECT_EQ(balance(account), -20000);
  EXPECT_EQ(postings("d1"), "holdback_release:-20000");
  EXPECT_EQ(scalar_text("SELECT source_id || ' ' || reference || ' ' || notes FROM phone_deal_ledger_links l JOIN "
                        "credit_transactions t ON t.id=l.credit_transaction_id"),
            "dh_d1 Deal-D-d1 Holdback released");
  EXPECT_EQ(scalar_text("SELECT released_at || ' ' || operation_idempotency_key || ' ' || version FROM "
                        "phone_deal_holdbacks"),
            "2026-03-01T00:00:01+00:00 r1 2");
  EXPECT_EQ(scalar_text("SELECT settled_at FROM phone_deals"), "<null>");

  // Nothing is pending any more; paying the released amount settles the deal.
  EXPECT_EQ(release("d1", "r2"), "ERR: Invalid parameter name: no pending holdback");
  EXPECT_EQ(forfeit("d1", "late", "f1"), "ERR: Invalid parameter name: no pending holdback");
  const std::string released_id = scalar_text("SELECT id FROM phone_deal_settlements WHERE id<>'ds_cash'");
  ASSERT_EQ(call_text("phone_deal_record_payment",
                      R"({"dealId":"d1","settlementId":")" + released_id +
                          R"(","amountCents":20000,"expectedVersion":2,"idempotencyKey":"p1"})")
                .rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(status_of("d1"), "settled");
  EXPECT_EQ(balance(account), 0);
}

// Forfeiting keeps the money: the last open obligation settles the deal,
// another unpaid settlement keeps it open; a deal without a credit account
// can forfeit but not release.
TEST_F(DealHoldbacks, ForfeitSettlesOnlyWhenNothingElseIsOpen) {
  add_deal("d1", "purchase", "open", std::nullopt);
  add_holdback("d1", 5000, "2026-01-15");
  EXPECT_EQ(release("d1", "r"), "ERR: Invalid parameter name: deal credit account is missing");
  EXPECT_EQ(forfeit("d1", "   ", "f"), "ERR: Invalid parameter name: forfeiture requires a reason");
  ASSERT_EQ(forfeit("d1", " iCloud lock stayed ", "f").rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(status_of("d1"), "settled");
  EXPECT_EQ(scalar_text("SELECT note || '|' || forfeited_at FROM phone_deal_holdbacks"),
            " iCloud lock stayed |2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(scalar_text("SELECT settled_at FROM phone_deals"), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_ledger_links"), 0);

  const auto account = add_account("phone-customer:cin:ZZ9", -3000);
  add_deal("d2", "purchase", "open", account, "phone-customer:cin:ZZ9");
  add_settlement("d2", "ds_acc", 0, "out", "account", 3000);
  add_holdback("d2", 1000, "2026-01-15");
  ASSERT_EQ(forfeit("d2", "frp", "f2").rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(status_of("d2"), "open");

  // A stored date that is no ISO date is refused by name.
  const auto third = add_account("phone-customer:cin:QQ1", 0);
  add_deal("d3", "purchase", "open", third, "phone-customer:cin:QQ1");
  add_holdback("d3", 1000, "2026-3-1");
  EXPECT_EQ(release("d3", "r3"), "ERR: Invalid parameter name: holdback release_after must be an ISO date");
}

// A release is an obligation posting: the party's payable ceiling applies
// to the balance it leaves.
TEST_F(DealHoldbacks, ReleaseMeetsThePartysPayableCeiling) {
  const auto account = add_account("phone-customer:cin:AB1", -40000);
  add_deal("d1", "purchase", "open", account);
  add_holdback("d1", 20000, "2026-01-15");
  exec(std::string("INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,") +
       test::kSeedColumns + ") VALUES ('pcl_1','phone-customer:cin:AB1',50000,0," + test::kSeedValues + ")");
  EXPECT_EQ(release("d1", "r1"), "ERR: Invalid parameter name: party payable limit exceeded by 10000 cents");
  EXPECT_EQ(balance(account), -40000);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_settlements"), 0);
  EXPECT_EQ(scalar_text("SELECT COALESCE(released_at,'pending') FROM phone_deal_holdbacks"), "pending");
}

}  // namespace
}  // namespace pos::phone
