// A trade-in deal made with a sale: stored with the sale, or refused with
// it, leaving neither behind; the same key and deal replay.
#include <gtest/gtest.h>

#include "db/transaction.hpp"
#include "phone/deals/phone_deal_create.hpp"
#include "deal_core_fixture.hpp"

namespace pos::test {
namespace {

// The shop takes a phone worth 60.00 against a case worth 100.00; the party
// pays the 40.00 difference on account.
constexpr const char* kTradeIn =
    R"({"kind":"exchange","currency":"DZD","party":{"kind":"customer","name":"Karim","cin":"TI1"},)"
    R"("lines":[{"side":"in","kind":"phone","label":"Old phone","value_cents":6000,"qty":1},)"
    R"({"side":"out","kind":"product","label":"Case","value_cents":10000,"qty":1}],)"
    R"("settlements":[{"direction":"in","method":"account","amount_cents":4000}]})";

class DealTradeIn : public DealCoreTest {
 protected:
  void SetUp() override {
    DealCoreTest::SetUp();
    user_ = sign_in("Nadia", "admin");
    exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity) VALUES ('T','Case',10,1000,5)");
  }

  std::string sell(const std::string& deal, const std::string& key) {
    const auto product = scalar_int("SELECT id FROM products WHERE barcode='T'");
    return call_text("create_sale_with_payment",
                     R"({"deviceId":"till-1","items":[{"sale_id":0,"product_id":)" + std::to_string(product) +
                         R"(,"barcode":"T","product_name":"Case","quantity":1,"unit_price":10,"subtotal":10}],)"
                         R"("paymentMethod":"cash","amountReceived":10,"phoneExchangeDeal":)" +
                         deal + R"(,"phoneExchangeDealIdempotencyKey":")" + key + "\"}");
  }

  commands::SessionUser user_;
};

TEST_F(DealTradeIn, TheDealIsStoredWithItsSaleUnderTheSignedInUser) {
  const auto sale = sell(kTradeIn, " T-1 ");
  ASSERT_FALSE(sale.starts_with("ERR")) << sale;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);
  const auto deal = text("SELECT id FROM phone_deals");
  EXPECT_EQ(text("SELECT notes || '|' || operator || '|' || status || '|' || create_idempotency_key FROM phone_deals"),
            "Trade-in at checkout \u2014 Sale #" + std::to_string(scalar_int("SELECT id FROM sales")) +
                "|Nadia|open|T-1");
  EXPECT_EQ(text("SELECT deal_id || '|' || command || '|' || created_by_id FROM phone_deal_operations"),
            deal + "|phone_deal.create|" + std::to_string(user_.id));
  EXPECT_EQ(text("SELECT entity_id || '|' || user FROM audit_log WHERE action='phone_deal.create'"), deal + "|Nadia");
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM customer_credits WHERE customer_id='phone-customer:cin:TI1'"),
            4000);
}

TEST_F(DealTradeIn, ARefusedDealRefusesTheSaleAndLeavesNeither) {
  // Two accounts for the party: the deal fails after its party, reference,
  // deal row and lines are written, at the account step.
  exec("INSERT INTO customer_credits (customer_id, customer_name) VALUES ('phone-customer:cin:TI1','K'),"
       "('phone-customer:cin:TI1','K')");
  const auto rows = deal_row_counts();
  EXPECT_EQ(sell(kTradeIn, "T-2"),
            "ERR: Invalid parameter name: multiple credit accounts exist for party key 'phone-customer:cin:TI1'; merge "
            "or close duplicates before posting this deal");
  EXPECT_EQ(deal_row_counts(), rows);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items"), 0);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode='T'"), 5);

  // A deal the validation refuses refuses the sale the same way.
  EXPECT_EQ(sell(R"({"kind":"exchange"})", "T-3"), "ERR: Invalid parameter name: lines must be an array");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);

  // With the duplicate gone the same key is free and the sale goes through.
  exec("DELETE FROM customer_credits WHERE id = (SELECT MAX(id) FROM customer_credits)");
  EXPECT_FALSE(sell(kTradeIn, "T-2").starts_with("ERR"));
  EXPECT_EQ(text("SELECT ref FROM phone_deals"), "D-0001");
}

TEST_F(DealTradeIn, TheSameKeyAndDealReplayInsideASaleAndAChangedDealIsRefused) {
  const json::Value deal = parse(kTradeIn);
  auto g = guard();
  auto tx = db::Transaction::immediate(*g);
  ASSERT_TRUE(tx);
  auto first = phone::create_phone_deal_in_sale(*g, deal, "S-1", user_.id, "Nadia", services_.clock);
  ASSERT_TRUE(first) << first.error().message;
  auto again = phone::create_phone_deal_in_sale(*g, deal, " S-1", user_.id, "Nadia", services_.clock);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  json::Value changed = deal;
  changed.as_object().set("notes", json::Value("other"));
  auto refused = phone::create_phone_deal_in_sale(*g, changed, "S-1", user_.id, "Nadia", services_.clock);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Invalid parameter name: idempotency key was already used by phone_deal.create with a different request");
  // The name on the sale never stands in for the signed-in user.
  auto nameless = phone::create_phone_deal_in_sale(*g, deal, "S-2", 0, "Cashier", services_.clock);
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error().message, "Invalid parameter name: a trusted actor user id and name are required");
  ASSERT_TRUE(tx->commit());
  auto ops = db::query_row(*g, "SELECT COUNT(*) FROM phone_deal_operations", {}, db::read_int64);
  EXPECT_EQ(ops.value_or(-1), 1);
}

}  // namespace
}  // namespace pos::test
