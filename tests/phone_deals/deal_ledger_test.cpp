// Posting what a deal leaves owing to the party's store-credit account: the
// account checks of new obligations, and the three rows every posting writes.
#include <gtest/gtest.h>

#include "phone/deals/phone_deal_ledger.hpp"
#include "deal_core_fixture.hpp"

namespace pos::test {
namespace {

class DealLedger : public DealCoreTest {
 protected:
  void SetUp() override {
    DealCoreTest::SetUp();
    exec("INSERT INTO phone_deal_parties (id,party_key,kind,name,created_at,updated_at,created_by_id,created_by_name,"
         "updated_by_id,updated_by_name) VALUES ('party_1','phone-customer:cin:L1','customer','P','t','t','1','A',"
         "'1','A');"
         "INSERT INTO phone_deals (id,ref,kind,status,party_id,currency,operator,created_at,updated_at,created_by_id,"
         "created_by_name,updated_by_id,updated_by_name) VALUES ('deal_1','D-0007','purchase','open','party_1','DZD',"
         "'A','t','t','1','A','1','A')");
  }

  Result<std::string> post(std::int64_t credit_id, std::int64_t amount, const std::string& source_type) {
    auto g = guard();
    phone::DealWork work{*g, {"7", "Amina"}, services_.clock};
    phone::DealLedgerPosting posting;
    posting.deal_id = "deal_1";
    posting.credit_id = credit_id;
    posting.amount_cents = amount;
    posting.source_type = source_type;
    posting.source_id = "ds_1";
    posting.reference = "Deal-D-0007";
    posting.notes = "account obligation";
    return phone::post_phone_deal_ledger_entry(work, posting);
  }

  std::int64_t account(const std::string& status, std::int64_t balance_cents, std::int64_t limit_cents) {
    exec("DELETE FROM phone_deal_ledger_links; DELETE FROM credit_transactions; DELETE FROM customer_credits; "
         "INSERT INTO customer_credits (customer_id,customer_name,current_balance,current_balance_cents,credit_limit,"
         "credit_limit_cents,status) VALUES ('phone-customer:cin:L1','P'," + std::to_string(balance_cents / 100.0) +
         "," + std::to_string(balance_cents) + "," + std::to_string(limit_cents / 100.0) + "," +
         std::to_string(limit_cents) + ",'" + status + "')");
    return scalar_int("SELECT id FROM customer_credits");
  }

  void ceilings(std::int64_t we_owe, std::int64_t they_owe) {
    exec("DELETE FROM phone_party_credit_limits; INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,"
         "max_they_owe_cents,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) "
         "VALUES ('pcl_1','phone-customer:cin:L1'," + std::to_string(we_owe) + "," + std::to_string(they_owe) +
         ",'t','t','1','A','1','A')");
  }
};

TEST_F(DealLedger, NewObligationsPassTheAccountChecksAndOtherPostingsDoNot) {
  struct Case {
    std::string status;
    std::int64_t balance, limit, we_owe, they_owe;
    std::string source;
    std::int64_t amount;
    std::string outcome;  // the refusal, or the balance after
  };
  const Case cases[] = {
      {"active", 0, 0, 0, 0, "settlement", 0, "zero-value ledger postings are forbidden"},
      {"active", 0, 0, 0, 0, "payment", 0, "zero-value ledger postings are forbidden"},
      {"closed", 0, 0, 0, 0, "settlement", -5000, "credit account status does not allow this obligation"},
      {"closed", 0, 0, 0, 0, "payment", -5000, "-5000"},
      {"closed", 0, 0, 0, 0, "holdback_release", 100, "credit account status does not allow this obligation"},
      {"frozen", 0, 0, 0, 0, "consignment_sale", 100, "credit account status does not allow this obligation"},
      {"frozen", 0, 0, 0, 0, "settlement", -100, "-100"},
      {"active", 900, 1000, 0, 0, "settlement", 300, "customer credit limit exceeded by 200 cents"},
      {"active", 900, 1000, 0, 0, "payment", 300, "1200"},
      // Ceilings look at the balance after the posting, whatever its sign.
      {"active", 9000, 0, 0, 5000, "settlement", -100, "party credit limit exceeded by 3900 cents"},
      {"active", -1500, 0, 2000, 0, "settlement", -800, "party payable limit exceeded by 300 cents"},
      {"active", -1500, 0, 2000, 0, "reversal", -800, "-2300"},
      {"active", 9000, 0, 0, 0, "settlement", -100, "8900"},
      {"active", 9'223'372'036'854'775'000, 0, 0, 0, "settlement", 1000, "credit balance overflow"},
  };
  for (const auto& c : cases) {
    const auto id = account(c.status, c.balance, c.limit);
    ceilings(c.we_owe, c.they_owe);
    auto posted = post(id, c.amount, c.source);
    const std::string what = c.status + " " + c.source + " " + std::to_string(c.amount);
    if (posted) {
      EXPECT_EQ(std::to_string(scalar_int("SELECT current_balance_cents FROM customer_credits")), c.outcome) << what;
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_ledger_links"), 1) << what;
    } else {
      EXPECT_EQ(posted.error().message, "Invalid parameter name: " + c.outcome) << what;
    }
  }
  EXPECT_FALSE(post(999, -100, "settlement")) << "an unknown account";
  EXPECT_EQ(post(999, -100, "settlement").error().message, "Invalid parameter name: credit account not found");
}

TEST_F(DealLedger, APostingWritesTheLedgerRowTheBalanceAndTheLink) {
  // An older account that kept its balance only in the real column.
  exec("INSERT INTO customer_credits (customer_id,customer_name,current_balance,current_balance_cents,status) "
       "VALUES ('phone-customer:cin:L1','P',12.5,0,'active')");
  const auto id = scalar_int("SELECT id FROM customer_credits");
  auto link = post(id, -2500, "settlement");
  ASSERT_TRUE(link) << link.error().message;
  EXPECT_TRUE(link->starts_with("pdl_"));
  EXPECT_EQ(text("SELECT type || '|' || amount_cents || '|' || amount || '|' || reference || '|' || notes || '|' || "
                 "recorded_by || '|' || COALESCE(sale_id,'null') FROM credit_transactions"),
            "payment|-2500|-25.0|Deal-D-0007|account obligation|Amina|null");
  EXPECT_EQ(text("SELECT current_balance_cents || '|' || current_balance FROM customer_credits"), "-1250|-12.5");
  EXPECT_EQ(text("SELECT id || '|' || deal_id || '|' || source_type || '|' || source_id || '|' || "
                 "signed_amount_cents || '|' || (credit_transaction_id = (SELECT id FROM credit_transactions)) || '|' "
                 "|| created_at || '|' || created_by_id || '|' || updated_by_name FROM phone_deal_ledger_links"),
            *link + "|deal_1|settlement|ds_1|-2500|1|2026-03-01T10:00:00.250+00:00|7|Amina");
  auto charge = post(id, 4000, "payment");
  ASSERT_TRUE(charge);
  EXPECT_EQ(text("SELECT type FROM credit_transactions ORDER BY id DESC LIMIT 1"), "charge");
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM customer_credits"), 2750);
}

}  // namespace
}  // namespace pos::test
