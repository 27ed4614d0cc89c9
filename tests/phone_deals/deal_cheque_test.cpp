// Cheque settlements cashed and bounced, with what each change posts.
#include <gtest/gtest.h>

#include "deal_money_test_support.hpp"

namespace pos::phone {
namespace {

using test::DealMoneyTest;

class DealCheques : public DealMoneyTest {
 protected:
  void SetUp() override {
    DealMoneyTest::SetUp();
    sign_in("Mona", "admin");
  }

  std::string set_status(const std::string& deal, const std::string& settlement, const std::string& status,
                         const std::string& reason_json, const std::string& key) {
    return call_text("phone_deal_set_cheque_status",
                     R"({"dealId":")" + deal + R"(","settlementId":")" + settlement + R"(","status":")" + status +
                         R"(","reason":)" + reason_json + R"(,"expectedVersion":)" + std::to_string(version_of(deal)) +
                         R"(,"idempotencyKey":")" + key + "\"}");
  }
};

// One cheque of 50,000 that the party gave the shop, walked through every
// transition: each row says what the step posts, what the settlement then
// counts as paid, and the deal's status. A replacement payment of 20,000
// while the cheque had bounced means later changes move only the rest.
TEST_F(DealCheques, TransitionsPostOnlyWhatTheyClearOrTakeBack) {
  const auto account = add_account("phone-customer:cin:AB1", 50000);
  add_deal("d1", "exchange", "open", account);
  add_settlement("d1", "ds_chq", 0, "in", "cheque", 50000, 0, "pending");

  struct Step {
    const char* action;  // a status, or "pay" for a replacement payment of 20,000
    const char* reason;
    const char* postings_after;
    std::int64_t paid_after;
    std::int64_t balance_after;
    const char* deal_status;
  };
  const Step steps[] = {
      {"bounced", R"("account closed")", "", 0, 50000, "open"},  // from pending: nothing was cleared
      {"pay", "", "payment:-20000", 20000, 30000, "open"},
      {"cashed", "null", "payment:-20000 cheque_cash:-30000", 50000, 0, "settled"},
      {"bounced", R"("  returned again  ")", "payment:-20000 cheque_cash:-30000 cheque_bounce:30000", 20000, 30000,
       "open"},
      {"cashed", "null", "payment:-20000 cheque_cash:-30000 cheque_bounce:30000 cheque_cash:-30000", 50000, 0,
       "settled"},
  };
  int n = 0;
  for (const auto& step : steps) {
    const std::string key = "step-" + std::to_string(++n);
    std::string answer;
    if (std::string(step.action) == "pay") {
      answer = call_text("phone_deal_record_payment",
                         R"({"dealId":"d1","settlementId":"ds_chq","amountCents":20000,"expectedVersion":)" +
                             std::to_string(version_of("d1")) + R"(,"idempotencyKey":")" + key + "\"}");
    } else {
      answer = set_status("d1", "ds_chq", step.action, step.reason, key);
    }
    ASSERT_EQ(answer.rfind("ERR", 0), std::string::npos) << step.action << ": " << answer;
    EXPECT_EQ(postings("d1"), step.postings_after) << "step " << n;
    EXPECT_EQ(scalar_int("SELECT paid_cents FROM phone_deal_settlements WHERE id='ds_chq'"), step.paid_after)
        << "step " << n;
    EXPECT_EQ(balance(account), step.balance_after) << "step " << n;
    EXPECT_EQ(status_of("d1"), step.deal_status) << "step " << n;
    EXPECT_EQ(version_of("d1"), n + 1);
  }
  // The bounce kept the reason as sent and used it as the posting's note;
  // the last cashing cleared it.
  EXPECT_EQ(scalar_text("SELECT notes FROM credit_transactions WHERE amount_cents=30000"), "  returned again  ");
  EXPECT_EQ(scalar_text("SELECT cheque_bounced_reason FROM phone_deal_settlements"), "<null>");
  EXPECT_EQ(scalar_text("SELECT group_concat(notes, ',') FROM (SELECT notes FROM credit_transactions WHERE "
                        "amount_cents=-30000 ORDER BY id)"),
            "Cheque cashed,Cheque cashed");
  EXPECT_EQ(scalar_text("SELECT settled_at FROM phone_deals"), "2026-03-01T10:00:00.250+00:00");
}

// A cheque the shop gave the party moves the balance the other way, and a
// cheque already covered by payments posts nothing when cashed.
TEST_F(DealCheques, OutgoingChequeAndCoveredChequeSigns) {
  const auto account = add_account("phone-customer:cin:AB1", -12000);
  add_deal("d1", "purchase", "open", account);
  add_settlement("d1", "ds_out", 0, "out", "cheque", 12000, 0, "pending");
  ASSERT_EQ(set_status("d1", "ds_out", "cashed", "null", "c1").rfind("ERR", 0), std::string::npos);
  ASSERT_EQ(set_status("d1", "ds_out", "bounced", R"("stopped")", "c2").rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(postings("d1"), "cheque_cash:12000 cheque_bounce:-12000");
  EXPECT_EQ(balance(account), -12000);

  const auto other = add_account("phone-customer:cin:ZZ9", 7000);
  add_deal("d2", "exchange", "open", other, "phone-customer:cin:ZZ9");
  add_settlement("d2", "ds_cov", 0, "in", "cheque", 7000, 0, "bounced");
  ASSERT_EQ(call_text("phone_deal_record_payment",
                      R"({"dealId":"d2","settlementId":"ds_cov","amountCents":7000,"expectedVersion":1,"idempotencyKey":"p"})")
                .rfind("ERR", 0),
            std::string::npos);
  ASSERT_EQ(set_status("d2", "ds_cov", "cashed", "null", "c3").rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(postings("d2"), "payment:-7000");
  EXPECT_EQ(status_of("d2"), "settled");
}

TEST_F(DealCheques, RefusalsChangeNothing) {
  const auto account = add_account("phone-customer:cin:AB1", 50000);
  add_deal("d1", "exchange", "open", account);
  add_settlement("d1", "ds_chq", 0, "in", "cheque", 30000, 0, "cashed");
  add_settlement("d1", "ds_acc", 1, "in", "account", 20000);
  add_deal("d_nc", "exchange", "open", std::nullopt);
  add_settlement("d_nc", "ds_nc", 0, "in", "cheque", 30000, 0, "pending");

  struct Case {
    const char* deal;
    const char* settlement;
    const char* status;
    const char* reason;
    const char* expected;
  };
  const Case cases[] = {
      {"d1", "ds_chq", "Cashed", "null", "cheque status must be cashed or bounced"},
      {"d1", "ds_chq", "cash", "null", "cheque status must be cashed or bounced"},
      {"d1", "ds_chq", "pending", "null", "cheque status must be cashed or bounced"},
      {"d1", "ds_chq", "bounced", R"("   ")", "a bounced cheque requires a reason"},
      {"d1", "ds_chq", "bounced", "null", "a bounced cheque requires a reason"},
      {"d1", "ds_acc", "cashed", "null", "cheque settlement not found"},
      {"d1", "ds_nc", "cashed", "null", "cheque settlement not found"},
      {"d1", "ds_chq", "cashed", "null", "cheque already has that status"},
      {"d_nc", "ds_nc", "cashed", "null", "deal credit account is missing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(set_status(c.deal, c.settlement, c.status, c.reason, "refused"),
              std::string("ERR: Invalid parameter name: ") + c.expected)
        << c.settlement << " " << c.status;
  }
  EXPECT_EQ(scalar_text("SELECT group_concat(COALESCE(cheque_status,'-') || ':' || paid_cents, ' ') FROM "
                        "(SELECT cheque_status,paid_cents FROM phone_deal_settlements ORDER BY rowid)"),
            "cashed:0 -:0 pending:0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_ledger_links"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_operations"), 0);
  EXPECT_EQ(version_of("d1"), 1);
}

}  // namespace
}  // namespace pos::phone
