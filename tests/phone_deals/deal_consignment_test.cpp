// Consignments: the owner's share, the sale, the payout, the return and the
// till's lookup of a consigned phone.
#include <gtest/gtest.h>

#include <limits>

#include "deal_money_test_support.hpp"
#include "phone/deals/deal_consignment_operations.hpp"

namespace pos::phone {
namespace {

using test::DealMoneyTest;

TEST(ConsignmentShare, WorkedExamples) {
  struct Case {
    ConsignmentTerms terms;
    std::int64_t price;
    std::int64_t share;
  };
  const Case cases[] = {
      {{"commission", std::nullopt, std::nullopt, 1500}, 12345, 10493},  // commission 1851.75 rounds to 1852
      {{"commission", std::nullopt, std::nullopt, 1250}, 9999, 8749},    // 1249.875 rounds to 1250
      {{"commission", std::nullopt, std::nullopt, 5000}, 1, 0},          // half a cent of commission rounds up
      {{"commission", std::nullopt, std::nullopt, 10000}, 12345, 0},
      {{"commission", std::nullopt, std::nullopt, std::nullopt}, 5000, 5000},
      {{"above", std::nullopt, 80000, std::nullopt}, 95000, 80000},
      {{"above", std::nullopt, 80000, std::nullopt}, 70000, 70000},
      {{"fixed", 50000, std::nullopt, std::nullopt}, 30000, 50000},  // fixed even above the price
      {{"fixed", std::nullopt, std::nullopt, std::nullopt}, 30000, 0},
  };
  for (const auto& c : cases) {
    auto share = consignment_owner_share(c.terms, c.price);
    ASSERT_TRUE(share) << c.terms.payout_mode << " " << c.price;
    EXPECT_EQ(*share, c.share) << c.terms.payout_mode << " " << c.price;
  }
  const auto max = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(consignment_owner_share({"commission", std::nullopt, std::nullopt, 2}, max).error().message,
            "Invalid parameter name: consignment commission overflow");
  EXPECT_EQ(consignment_owner_share({"commission", std::nullopt, std::nullopt, -1}, max).error().message,
            "Invalid parameter name: consignment owner share overflow");
}

class DealConsignments : public DealMoneyTest {
 protected:
  void SetUp() override {
    DealMoneyTest::SetUp();
    sign_in("Mona", "admin");
  }

  std::string call_on(const std::string& command, const std::string& deal, const std::string& fields,
                      const std::string& key) {
    return call_text(command, R"({"dealId":")" + deal + R"(",)" + fields + R"(,"expectedVersion":)" +
                                  std::to_string(version_of(deal)) + R"(,"idempotencyKey":")" + key + "\"}");
  }
  std::string lookup(std::int64_t phone) {
    return call_text("phone_deal_lookup_consignment_for_phone", R"({"phoneRegisterId":)" + std::to_string(phone) + "}");
  }
};

// Sold at 123.45 on 15% commission: the owner is owed 104.93, which the
// shop then pays out exactly; the deal is open in between and settled after.
TEST_F(DealConsignments, CommissionSaleAndExactPayout) {
  const auto account = add_account("phone-customer:cin:AB1", 0);
  add_deal("d1", "consignment", "open", account);
  add_consignment("d1", "commission", std::nullopt, 1500, std::nullopt);

  EXPECT_EQ(call_on("phone_deal_mark_consignment_sold", "d1", R"("salePriceCents":-1)", "s0"),
            "ERR: Invalid parameter name: sale price cannot be negative");
  ASSERT_EQ(call_on("phone_deal_mark_consignment_sold", "d1", R"("salePriceCents":12345,"saleId":901)", "s1")
                .rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(scalar_text("SELECT sold_price_cents || ' ' || sold_sale_id || ' ' || owner_share_cents || ' ' || "
                        "operation_idempotency_key FROM phone_deal_consignments"),
            "12345 901 10493 s1");
  EXPECT_EQ(balance(account), -10493);
  EXPECT_EQ(postings("d1"), "consignment_sale:-10493");
  EXPECT_EQ(scalar_text("SELECT ownership_state FROM phone_deal_lines"), "sold_for_owner");
  EXPECT_EQ(status_of("d1"), "open");
  EXPECT_EQ(call_on("phone_deal_mark_consignment_sold", "d1", R"("salePriceCents":12345)", "s2"),
            "ERR: Invalid parameter name: active consignment not found");
  EXPECT_EQ(call_on("phone_deal_return_consignment", "d1", R"("revoked":false)", "r"),
            "ERR: Invalid parameter name: active unsold consignment not found");
  // Sold but not paid out: still the phone's active consignment.
  EXPECT_NE(lookup(77).find(R"("active":true)"), std::string::npos) << lookup(77);

  EXPECT_EQ(call_on("phone_deal_complete_consignment_payout", "d1", R"("amountCents":10492)", "p1"),
            "ERR: Invalid parameter name: payout must exactly clear 10493 cents");
  ASSERT_EQ(call_on("phone_deal_complete_consignment_payout", "d1", R"("amountCents":10493)", "p1").rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(balance(account), 0);
  EXPECT_EQ(postings("d1"), "consignment_sale:-10493 consignment_payout:10493");
  EXPECT_EQ(status_of("d1"), "settled");
  EXPECT_EQ(scalar_text("SELECT owner_paid_at FROM phone_deal_consignments"), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(call_on("phone_deal_complete_consignment_payout", "d1", R"("amountCents":10493)", "p2"),
            "ERR: Invalid parameter name: sold unpaid consignment not found");
  // Sold and paid out without a return: no longer a consignment at the till.
  EXPECT_EQ(lookup(77), "null");
}

// A fixed payout with no amount agreed: nothing to post, the deal settles at
// the sale, and the payout of 0 only records that the owner was paid.
TEST_F(DealConsignments, ZeroShareSettlesAtTheSale) {
  add_deal("d1", "consignment", "open", std::nullopt);
  add_consignment("d1", "fixed", std::nullopt, std::nullopt, std::nullopt);
  ASSERT_EQ(call_on("phone_deal_mark_consignment_sold", "d1", R"("salePriceCents":0)", "s1").rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(status_of("d1"), "settled");
  EXPECT_EQ(call_on("phone_deal_complete_consignment_payout", "d1", R"("amountCents":1)", "p0"),
            "ERR: Invalid parameter name: payout must exactly clear 0 cents");
  ASSERT_EQ(call_on("phone_deal_complete_consignment_payout", "d1", R"("amountCents":0)", "p1").rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_ledger_links"), 0);
  EXPECT_EQ(scalar_int("SELECT owner_paid_at IS NOT NULL FROM phone_deal_consignments"), 1);

  // An owner share to post needs the deal's account.
  add_deal("d2", "consignment", "open", std::nullopt, "phone-customer:cin:ZZ9");
  add_consignment("d2", "above", std::nullopt, std::nullopt, 80000, 78);
  EXPECT_EQ(call_on("phone_deal_mark_consignment_sold", "d2", R"("salePriceCents":70000)", "s2"),
            "ERR: Invalid parameter name: deal credit account is missing");
  EXPECT_EQ(scalar_text("SELECT COALESCE(sold_at,'unsold') FROM phone_deal_consignments WHERE deal_id='d2'"),
            "unsold");
}

// A phone going back to its owner, revoked: both times are the same, the
// incoming line reads returned, the deal settles, and the till sees the phone
// blocked. An active consignment of the same phone wins over the returned one;
// cancelled deals do not count.
TEST_F(DealConsignments, ReturnBlocksThePhoneAtTheTill) {
  EXPECT_EQ(lookup(0), "ERR: Invalid parameter name: phone registration id must be positive");
  EXPECT_EQ(lookup(77), "null");
  const auto account = add_account("phone-customer:cin:AB1", 0);
  add_deal("d1", "consignment", "open", account);
  add_consignment("d1", "commission", std::nullopt, 1000, std::nullopt);
  EXPECT_EQ(lookup(77),
            R"({"active":true,"block":false,"consigned":true,"deal_id":"d1","deal_ref":"D-d1","owner_name":"Samir Owner",)"
            R"("owner_paid_at":null,"returned_at":null,"revoked_at":null,"sold_at":null})");

  ASSERT_EQ(call_on("phone_deal_return_consignment", "d1", R"("revoked":true)", "r1").rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT returned_at=revoked_at FROM phone_deal_consignments"), 1);
  EXPECT_EQ(scalar_text("SELECT ownership_state FROM phone_deal_lines"), "returned_to_owner");
  EXPECT_EQ(status_of("d1"), "settled");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_ledger_links"), 0);
  EXPECT_EQ(lookup(77),
            R"({"active":false,"block":true,"consigned":true,"deal_id":"d1","deal_ref":"D-d1","owner_name":"Samir Owner",)"
            R"("owner_paid_at":null,"returned_at":"2026-03-01T10:00:00.250+00:00",)"
            R"("revoked_at":"2026-03-01T10:00:00.250+00:00","sold_at":null})");

  add_deal("d2", "consignment", "open", account);
  exec("UPDATE phone_deal_parties SET name='Second Owner' WHERE id='party_d2'");
  add_consignment("d2", "fixed", 1000, std::nullopt, std::nullopt);
  EXPECT_NE(lookup(77).find(R"("deal_id":"d2")"), std::string::npos) << lookup(77);
  exec("UPDATE phone_deals SET status='cancelled' WHERE id='d2'");
  EXPECT_NE(lookup(77).find(R"("deal_id":"d1")"), std::string::npos) << lookup(77);
  exec("UPDATE phone_deals SET archived_at='2026-03-02T00:00:00+00:00' WHERE id='d1'");
  EXPECT_EQ(lookup(77), "null");
}

}  // namespace
}  // namespace pos::phone
