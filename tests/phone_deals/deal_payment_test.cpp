// Payments against deferred settlements, through the command handler.
#include <gtest/gtest.h>

#include "deal_money_test_support.hpp"

namespace pos::phone {
namespace {

using test::DealMoneyTest;

class DealPayments : public DealMoneyTest {
 protected:
  void SetUp() override {
    DealMoneyTest::SetUp();
    sign_in("Mona", "admin");
  }

  std::string pay(const std::string& deal, const std::string& settlement, std::int64_t amount, std::int64_t version,
                  const std::string& key, const std::string& extra = "") {
    return call_text("phone_deal_record_payment",
                     R"({"dealId":")" + deal + R"(","settlementId":")" + settlement + R"(","amountCents":)" +
                         std::to_string(amount) + R"(,"expectedVersion":)" + std::to_string(version) +
                         R"(,"idempotencyKey":")" + key + "\"" + extra + "}");
  }
};

// A phone bought on account, the shop paying the seller in three monthly
// instalments: the deal stays open until the last cent is paid, each payment
// lowers what the shop owes on the seller's account, and the slices fill in
// due order.
TEST_F(DealPayments, PurchaseOnAccountPaidByInstalmentsEndsSettled) {
  const auto account = add_account("phone-customer:cin:AB1", -30000);  // the creation's obligation
  add_deal("d1", "purchase", "open", account);
  add_settlement("d1", "ds_inst", 0, "out", "installments", 30000);
  add_slice("ds_inst", 0, "2026-04-01", 10000);
  add_slice("ds_inst", 2, "2026-05-01", 10000);
  add_slice("ds_inst", 1, "2026-05-01", 10000);  // same due date as order 2: the lower order is paid first

  // Without a slice index the earliest unpaid slices take the payment.
  auto first = call_json("phone_deal_record_payment",
                         R"({"dealId":"d1","settlementId":"ds_inst","amountCents":15000,"expectedVersion":1,)"
                         R"("idempotencyKey":"pay-1","note":"  first  "})");
  ASSERT_TRUE(first.get("status")) << json::json_value_to_text(first);
  EXPECT_EQ(first.get("status")->as_string(), "open");
  EXPECT_EQ(scalar_text("SELECT group_concat(paid_cents || '/' || COALESCE(paid_at,'-'), ' ') FROM "
                        "(SELECT paid_cents,paid_at FROM phone_deal_installment_slices ORDER BY slice_order)"),
            "10000/2026-03-01T10:00:00.250+00:00 5000/- 0/-");
  EXPECT_EQ(scalar_int("SELECT paid_cents FROM phone_deal_settlements WHERE id='ds_inst'"), 15000);
  EXPECT_EQ(balance(account), -15000);
  EXPECT_EQ(scalar_text("SELECT note FROM phone_deal_payments"), "first");
  EXPECT_EQ(scalar_text("SELECT notes || '|' || reference || '|' || type FROM credit_transactions"),
            "first|Deal-D-d1|charge");
  EXPECT_EQ(scalar_text("SELECT settled_at FROM phone_deals WHERE id='d1'"), "<null>");

  // A chosen slice takes no more than it still owes, even though the
  // settlement as a whole owes enough; an unknown slice is refused.
  EXPECT_EQ(pay("d1", "ds_inst", 6000, 2, "pay-2", R"(,"sliceIndex":1)"),
            "ERR: Invalid parameter name: payment exceeds selected installment slice outstanding amount");
  EXPECT_EQ(pay("d1", "ds_inst", 100, 2, "pay-2", R"(,"sliceIndex":9)"),
            "ERR: Invalid parameter name: installment slice not found or already paid");
  EXPECT_EQ(pay("d1", "ds_inst", 15001, 2, "pay-2"),
            "ERR: Invalid parameter name: payment exceeds settlement outstanding amount");

  // The rest, with a blank note: the row keeps an empty note and the ledger
  // the default text; the deal ends settled.
  auto last = call_json("phone_deal_record_payment",
                        R"({"dealId":"d1","settlementId":"ds_inst","amountCents":15000,"expectedVersion":2,)"
                        R"("idempotencyKey":"pay-2","note":"   "})");
  ASSERT_TRUE(last.get("status")) << json::json_value_to_text(last);
  EXPECT_EQ(last.get("status")->as_string(), "settled");
  EXPECT_EQ(last.get("version")->as_int(), 3);
  EXPECT_EQ(scalar_text("SELECT settled_at FROM phone_deals WHERE id='d1'"), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_installment_slices WHERE paid_cents=amount_cents AND "
                       "paid_at IS NOT NULL"),
            3);
  EXPECT_EQ(balance(account), 0);
  EXPECT_EQ(scalar_text("SELECT group_concat(note, ',') FROM (SELECT note FROM phone_deal_payments ORDER BY rowid)"),
            "first,");
  EXPECT_EQ(scalar_text("SELECT notes FROM credit_transactions ORDER BY id DESC LIMIT 1"), "Deal payment");
  EXPECT_EQ(postings("d1"), "payment:15000 payment:15000");
  EXPECT_EQ(scalar_text("SELECT group_concat(idempotency_key, ',') FROM phone_deal_payments"), "pay-1,pay-2");
}

// The same road from the deal's creation: the obligation posted at creation
// on the party's new account is paid off slice by slice.
TEST_F(DealPayments, CreatedPurchaseOnInstalmentsIsPaidOffToSettled) {
  const std::string input =
      R"({"kind":"purchase","currency":"DZD","party":{"kind":"customer","name":"Samir","cin":"ab 12"},)"
      R"("lines":[{"side":"in","kind":"phone","label":"Phone","value_cents":30000,"qty":1}],)"
      R"("settlements":[{"direction":"out","method":"installments","amount_cents":30000,"schedule":[)"
      R"({"due_date":"2026-04-01","amount_cents":10000},{"due_date":"2026-05-01","amount_cents":10000},)"
      R"({"due_date":"2026-06-01","amount_cents":10000}]}]})";
  auto created = call_json("phone_deal_create", R"({"input":)" + input + R"(,"idempotencyKey":"create-1"})");
  ASSERT_TRUE(created.get("id")) << json::json_value_to_text(created);
  const std::string deal = created.get("id")->as_string();
  EXPECT_EQ(created.get("status")->as_string(), "open");
  const auto account = scalar_int("SELECT id FROM customer_credits WHERE customer_id='phone-customer:cin:AB12'");
  EXPECT_EQ(balance(account), -30000);
  const std::string settlement = scalar_text("SELECT id FROM phone_deal_settlements");

  for (int i = 1; i <= 3; ++i) {
    auto answer = call_json("phone_deal_record_payment",
                            R"({"dealId":")" + deal + R"(","settlementId":")" + settlement +
                                R"(","amountCents":10000,"expectedVersion":)" + std::to_string(version_of(deal)) +
                                R"(,"idempotencyKey":"instalment-)" + std::to_string(i) + "\"}");
    ASSERT_TRUE(answer.get("status")) << json::json_value_to_text(answer);
    EXPECT_EQ(answer.get("status")->as_string(), i < 3 ? "open" : "settled") << i;
    EXPECT_EQ(balance(account), -30000 + 10000 * i);
  }
  EXPECT_EQ(postings(deal), "settlement:-30000 payment:10000 payment:10000 payment:10000");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_installment_slices WHERE paid_at IS NOT NULL"), 3);
  EXPECT_EQ(scalar_text("SELECT settled_at FROM phone_deals"), "2026-03-01T10:00:00.250+00:00");
}

// A payment by the party on an "in" settlement lowers what the party owes;
// a partial one leaves the deal open.
TEST_F(DealPayments, PaymentOnIncomingSettlementLowersThePartysDebt) {
  const auto account = add_account("phone-customer:cin:AB1", 8000);
  add_deal("d1", "exchange", "open", account);
  add_settlement("d1", "ds_acc", 0, "in", "account", 8000);
  EXPECT_EQ(call_json("phone_deal_record_payment",
                      R"({"dealId":"d1","settlementId":"ds_acc","amountCents":3000,"expectedVersion":1,)"
                      R"("idempotencyKey":"p"})")
                .get("status")
                ->as_string(),
            "open");
  EXPECT_EQ(balance(account), 5000);
  EXPECT_EQ(postings("d1"), "payment:-3000");
  EXPECT_EQ(scalar_text("SELECT type || ' ' || amount_cents || ' ' || amount FROM credit_transactions"),
            "payment -3000 -30.0");
}

// Each refusal leaves nothing behind: no payment, no posting, no stored
// operation, the deal's version unchanged.
TEST_F(DealPayments, RefusedPaymentsWriteNothing) {
  const auto account = add_account("phone-customer:cin:AB1", -9000);
  add_deal("d1", "purchase", "open", account);
  add_settlement("d1", "ds_cash", 0, "out", "cash", 1000, 1000);
  add_settlement("d1", "ds_chq", 1, "out", "cheque", 5000, 0, "pending");
  add_settlement("d1", "ds_acc", 2, "out", "account", 4000);
  add_deal("d2", "purchase", "open", account);
  add_settlement("d2", "ds_other", 0, "out", "account", 4000);
  add_deal("d_nocredit", "purchase", "open", std::nullopt);
  add_settlement("d_nocredit", "ds_nc", 0, "out", "voucher", 4000);
  add_deal("d_rev", "purchase", "reversed", account);
  add_settlement("d_rev", "ds_rev", 0, "out", "account", 4000);
  add_deal("d_arch", "purchase", "settled", account);
  exec("UPDATE phone_deals SET archived_at='2026-02-01T00:00:00+00:00' WHERE id='d_arch'");
  add_settlement("d_arch", "ds_arch", 0, "out", "account", 4000);

  struct Case {
    const char* deal;
    const char* settlement;
    std::int64_t amount;
    std::int64_t version;
    const char* expected;
  };
  const Case cases[] = {
      {"d1", "ds_acc", 0, 1, "payment amount must be positive"},
      {"d1", "ds_acc", -5, 1, "payment amount must be positive"},
      {"d1", "ds_missing", 100, 1, "settlement not found"},
      {"d1", "ds_other", 100, 1, "settlement not found"},
      {"d1", "ds_cash", 100, 1, "this settlement is finalized by its dedicated method, not by recording a payment"},
      {"d1", "ds_chq", 100, 1, "this settlement is finalized by its dedicated method, not by recording a payment"},
      {"d1", "ds_acc", 4001, 1, "payment exceeds settlement outstanding amount"},
      {"d1", "ds_acc", 100, 7, "version conflict: expected 7, current 1"},
      {"d_missing", "ds_acc", 100, 1, "phone deal not found"},
      {"d_nocredit", "ds_nc", 100, 1, "deal credit account is missing"},
      {"d_rev", "ds_rev", 100, 1, "deal is terminal (reversed) and cannot be mutated"},
      {"d_arch", "ds_arch", 100, 1, "archived phone deals cannot be mutated"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pay(c.deal, c.settlement, c.amount, c.version, "refused"),
              std::string("ERR: Invalid parameter name: ") + c.expected)
        << c.deal << " " << c.settlement << " " << c.amount;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_payments"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_ledger_links"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_operations"), 0);
  EXPECT_EQ(scalar_int("SELECT SUM(paid_cents) FROM phone_deal_settlements WHERE method<>'cash'"), 0);
  EXPECT_EQ(version_of("d1"), 1);
  EXPECT_EQ(balance(account), -9000);
}

// The same key and request answer the stored result and write nothing; the
// same key with another amount, or a changed note, is refused.
TEST_F(DealPayments, ReplayedKeyAnswersTheFirstPaymentOnce) {
  const auto account = add_account("phone-customer:cin:AB1", -4000);
  add_deal("d1", "purchase", "open", account);
  add_settlement("d1", "ds_acc", 0, "out", "account", 4000);
  const std::string body =
      R"({"dealId":"d1","settlementId":"ds_acc","amountCents":1000,"expectedVersion":1,"idempotencyKey":" k1 ","note":"cash at counter"})";
  const std::string first = call_text("phone_deal_record_payment", body);
  ASSERT_EQ(first.rfind("ERR", 0), std::string::npos) << first;
  EXPECT_EQ(call_text("phone_deal_record_payment", body), first);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_payments"), 1);
  EXPECT_EQ(balance(account), -3000);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action='phone_deal.record_payment'"), 1);
  EXPECT_EQ(scalar_text("SELECT details FROM audit_log WHERE action='phone_deal.record_payment'"),
            R"({"amount_cents":1000,"deal_id":"d1","expected_version":1,"note":"[redacted]","settlement_id":"ds_acc","slice_index":null})");
  EXPECT_EQ(scalar_text("SELECT idempotency_key FROM phone_deal_operations"), "k1");

  const std::string reused = "ERR: Invalid parameter name: idempotency key was already used by "
                             "phone_deal.record_payment with a different request";
  EXPECT_EQ(pay("d1", "ds_acc", 999, 1, "k1"), reused);
  EXPECT_EQ(call_text("phone_deal_record_payment",
                      R"({"dealId":"d1","settlementId":"ds_acc","amountCents":1000,"expectedVersion":1,"idempotencyKey":"k1","note":"other"})"),
            reused);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_payments"), 1);
}

}  // namespace
}  // namespace pos::phone
