// Creating deals through the command: every refusal leaves no row and no
// reference number behind; accepted deals are stored open or settled, with
// the party's account and postings exactly when something stays owed.
#include <gtest/gtest.h>

#include <regex>

#include "deal_core_fixture.hpp"

namespace pos::test {
namespace {

// A purchase of one phone for 1,500.00 paid in cash.
constexpr const char* kPurchase =
    R"({"kind":"purchase","currency":"DZD","notes":" trade ",)"
    R"("party":{"kind":"customer","name":" Karim ","phone":"+213 555","cin":"ab 12 345"},)"
    R"("lines":[{"side":"in","kind":"phone","label":"iPhone 12","value_cents":150000,"qty":1}],)"
    R"("settlements":[{"direction":"out","method":"cash","amount_cents":150000}]})";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Row ids carry the time and randomness; answers are compared without them.
std::string without_ids(const std::string& answer) {
  static const std::regex id(R"("([a-z]+)_[0-9a-f]+_[0-9a-f]{16}")");
  return std::regex_replace(answer, id, "\"$1_*\"");
}

class DealCreate : public DealCoreTest {
 protected:
  void SetUp() override {
    DealCoreTest::SetUp();
    sign_in("Amina", "admin");
    exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity) VALUES ('CASE-1','Case',5,500,3)");
  }
};

TEST_F(DealCreate, EachRefusalIsOneExactMessageAndLeavesNothingBehind) {
  struct Case {
    std::string from, to;
    std::string message;
    std::string setup = {};
  };
  const std::string kCash = R"({"direction":"out","method":"cash","amount_cents":150000})";
  const std::string kLine = R"({"side":"in","kind":"phone","label":"iPhone 12","value_cents":150000,"qty":1})";
  const Case cases[] = {
      {R"("kind":"purchase")", R"("kind":"Purchase")", "invalid deal kind"},
      {kLine, "", "at least one deal line is required"},
      {R"("qty":1)", R"("qty":1.5)", "line qty must be an integer"},
      {R"("value_cents":150000)", R"("value_cents":150000.0)", "value_cents must be an integer number of cents"},
      {R"("side":"in")", R"("side":"inside")", "invalid line side or kind"},
      {R"("amount_cents":150000})", R"("amount_cents":149999})",
       "settlements plus holdback must exactly cover 150000 cents"},
      {R"("direction":"out")", R"("direction":"in")", "settlement direction contradicts the deal balance"},
      {R"("amount_cents":150000})", R"("amount_cents":150000,"paid_cents":-1})",
       "new cash/card paid_cents must be zero or the full settlement amount"},
      {R"("amount_cents":150000})", R"("amount_cents":150000,"paid_cents":1.5})",
       "paid_cents must be an integer number of cents"},
      {kCash, R"({"direction":"out","method":"account","amount_cents":150000,"paid_cents":5})",
       "new deferred settlements must begin with zero paid_cents"},
      {kCash,
       R"({"direction":"out","method":"cheque","amount_cents":150000,)"
       R"("cheque":{"number":"77","bank":"BNA","due_date":"31/05/2024"}})",
       "cheque due_date must be an ISO date"},
      {kCash,
       R"({"direction":"out","method":"installments","amount_cents":150000,"schedule":[)"
       R"({"due_date":"2026-04-01","amount_cents":100000},{"due_date":"2026-05-01","amount_cents":49999}]})",
       "installment schedule must exactly equal its settlement"},
      {kCash, R"({"direction":"out","method":"installments","amount_cents":150000,"schedule":[]})",
       "installment schedule must exactly equal its settlement"},
      {R"("settlements":[)" + kCash + "]",
       R"("settlements":[)" + kCash + R"(],"holdback":{"amount_cents":1,"release_after":"2026-04-01","reason":"icloud"})",
       "settlements plus holdback must exactly cover 150000 cents"},
      {R"("settlements":[)" + kCash + "]",
       R"("settlements":[],"holdback":{"amount_cents":150001,"release_after":"2026-04-01","reason":"icloud"})",
       "holdback must be a positive part of an amount the shop owes"},
      {R"("kind":"customer")", R"("kind":"Customer")", "party.kind must be customer or supplier"},
      {R"("phone":"+213 555","cin":"ab 12 345")", R"("phone":"n/a")",
       "party requires a CIN or phone number; anonymous/random credit identities are forbidden"},
      {R"("label":"iPhone 12")", R"("label":"iPhone 12","product_barcode":" NOPE ")",
       "product barcode 'NOPE' does not exist"},
      {R"("label":"iPhone 12")", R"("label":"iPhone 12","phone_register_id":0)",
       "phone registration id must be positive"},
      {R"("kind":"phone")", R"("kind":"product","phone_register_id":3)",
       "phone_register_id is allowed only on kind=phone deal lines"},
      {R"("kind":"purchase")", R"("kind":"consignment")",
       "consignment owner proceeds are posted only when the phone sells"},
      // Refusals found after the party, the reference and the deal are written.
      {R"("currency":"DZD",)", "", "currency is required"},
      {kCash, R"({"direction":"out","method":"account","amount_cents":150000})",
       "party payable limit exceeded by 50000 cents",
       "INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,created_at,"
       "updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES ('pcl_1',"
       "'phone-customer:cin:AB12345',100000,0,'t','t','1','x','1','x')"},
      {kCash, R"({"direction":"out","method":"account","amount_cents":150000})",
       "multiple credit accounts exist for party key 'phone-customer:cin:AB12345'; merge or close duplicates before "
       "posting this deal",
       "DELETE FROM phone_party_credit_limits; INSERT INTO customer_credits (customer_id, customer_name) VALUES "
       "('phone-customer:cin:AB12345','K'),('phone-customer:cin:AB12345','K')"},
  };
  int n = 0;
  for (const auto& c : cases) {
    if (!c.setup.empty()) exec(c.setup);
    const std::string before = deal_row_counts();
    const std::string input = replaced(kPurchase, c.from, c.to);
    EXPECT_EQ(create(input, "refused-" + std::to_string(n++)), "ERR: Invalid parameter name: " + c.message) << input;
    EXPECT_EQ(deal_row_counts(), before) << input;
  }

  // A collateral kind outside the table's list is the database's refusal.
  const auto collateral = create(replaced(kPurchase, R"("notes":" trade ",)",
                                          R"("notes":"","collateral":{"kind":"passport","description":"copy"},)"),
                                 "refused-collateral");
  EXPECT_TRUE(collateral.starts_with("ERR: CHECK constraint failed")) << collateral;

  // Nothing was drawn from the reference sequence by any refusal.
  exec("DELETE FROM customer_credits");
  EXPECT_EQ(member(create(kPurchase, "accepted"), "ref"), R"("D-0001")");
}

TEST_F(DealCreate, APurchasePaidInCashIsSettledAndTheRecordIsTheWholeDeal) {
  const auto answer = create(kPurchase, "cash-1");
  EXPECT_EQ(without_ids(answer),
            R"({"archived_at":null,"collateral":null,"consignment":null,)"
            R"("created_at":"2026-03-01T10:00:00.250+00:00","credit_id":null,"currency":"DZD","holdback":null,)"
            R"("id":"deal_*","kind":"purchase","lines":[{"destination":"resale","grade":null,"id":"dl_*",)"
            R"("imei":null,"kind":"phone","label":"iPhone 12","phone_register_id":null,"product_barcode":null,)"
            R"("qty":1,"service_order_id":null,"side":"in","value_cents":150000}],"notes":"trade",)"
            R"("operator":"Amina","party":{"cin":"ab 12 345","credit_customer_id":"phone-customer:cin:AB12345",)"
            R"("kind":"customer","name":"Karim","phone":"+213 555"},"ref":"D-0001","reversal_reason":null,)"
            R"("reversed_at":null,"settled_at":"2026-03-01T10:00:00.250+00:00","settlements":[{"amount_cents":150000,)"
            R"("cheque":null,"direction":"out","due_date":null,"expires_at":null,"id":"ds_*","method":"cash",)"
            R"("note":"","paid_cents":150000,"pay_as_sold":false,"schedule":[]}],"status":"settled",)"
            R"("updated_at":"2026-03-01T10:00:00.250+00:00","version":1})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credits"), 0);
  EXPECT_EQ(text("SELECT ownership_state FROM phone_deal_lines"), "received");
  // The get command answers the same record.
  EXPECT_EQ(call_text("phone_deal_get", R"({"dealId":"  )" + id_of(answer) + R"( "})"), answer);
  EXPECT_EQ(call_text("phone_deal_get", R"({"dealId":"deal_none"})"), "null");
  EXPECT_EQ(call_text("phone_deal_get", R"({"dealId":" "})"), "ERR: Invalid parameter name: dealId is required");
}

TEST_F(DealCreate, WhatStaysOwedOpensTheDealOnThePartysAccount) {
  // The shop owes the party 1,500.00 on account: a "payment" of -1,500.00.
  const auto on_account =
      create(replaced(kPurchase, R"("method":"cash")", R"("method":"account","note":"pay friday")"), "acct-1");
  EXPECT_EQ(member(on_account, "status"), R"("open")");
  EXPECT_EQ(member(on_account, "settled_at"), "null");
  const auto credit_id = scalar_int("SELECT id FROM customer_credits");
  EXPECT_EQ(member(on_account, "credit_id"), std::to_string(credit_id));
  EXPECT_EQ(text("SELECT customer_id || '|' || customer_name || '|' || customer_phone || '|' || notes || '|' || "
                 "current_balance_cents || '|' || current_balance FROM customer_credits"),
            "phone-customer:cin:AB12345|Karim|+213 555|Phone deal account|-150000|-1500.0");
  EXPECT_EQ(text("SELECT type || '|' || amount_cents || '|' || amount || '|' || reference || '|' || notes || '|' || "
                 "recorded_by FROM credit_transactions"),
            "payment|-150000|-1500.0|Deal-D-0001|account obligation|Amina");
  EXPECT_EQ(text("SELECT source_type || '|' || signed_amount_cents || '|' || (source_id = (SELECT id FROM "
                 "phone_deal_settlements)) || '|' || (credit_transaction_id = (SELECT id FROM credit_transactions)) "
                 "FROM phone_deal_ledger_links"),
            "settlement|-150000|1|1");

  // A second deal of the same party (the CIN written differently) posts to
  // the same account; a holdback opens the deal without a posting.
  const auto held = create(replaced(replaced(kPurchase, R"("cin":"ab 12 345")", R"("cin":"AB12345")"),
                                    R"("amount_cents":150000}]})",
                                    R"("amount_cents":130000}],"holdback":{"amount_cents":20000,)"
                                    R"("release_after":"2026-04-01","reason":"icloud"}})"),
                           "held-1");
  EXPECT_EQ(member(held, "status"), R"("open")");
  EXPECT_EQ(member(held, "credit_id"), std::to_string(credit_id));
  EXPECT_EQ(member(held, "ref"), R"("D-0002")");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM credit_transactions"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_parties WHERE party_key='phone-customer:cin:AB12345'"), 2);

  // A consignment: open, no settlement, no posting; 12.5 % kept as basis points.
  const auto consigned = create(
      R"({"kind":"consignment","currency":"DZD","party":{"kind":"supplier","name":"Lina","phone":"+33 1-2"},)"
      R"("lines":[{"side":"in","kind":"phone","label":"Pixel","value_cents":0,"qty":1}],"settlements":[],)"
      R"("consignment":{"ask_price_cents":90000,"payout":{"mode":"commission","shop_pct":12.5}}})",
      "cons-1");
  EXPECT_EQ(member(consigned, "status"), R"("open")");
  EXPECT_EQ(member(consigned, "consignment"),
            R"({"ask_price_cents":90000,"deadline":null,"owner_paid_at":null,"payout":{"mode":"commission",)"
            R"("shop_pct":12.5},"returned_at":null,"revoked_at":null,"sold_at":null,"sold_price_cents":null,)"
            R"("sold_sale_id":null})");
  EXPECT_EQ(text("SELECT party_key FROM phone_deal_parties WHERE kind='supplier'"), "phone-supplier:tel:+3312");
  EXPECT_EQ(scalar_int("SELECT shop_pct_basis_points FROM phone_deal_consignments"), 1250);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM credit_transactions"), 1);
}

TEST_F(DealCreate, PartyKeysUpperCaseAndStripTheIdentityNumberInFullUnicode) {
  struct Case {
    const char* cin;
    const char* phone;
    const char* key;
  };
  const Case cases[] = {
      {"ab 12 345", "", "phone-customer:cin:AB12345"},
      {"stra\u00dfe\u00a07\u3000\u00e9", "", "phone-customer:cin:STRASSE7\u00c9"},
      {"  ", "+213 (0) 555", "phone-customer:tel:+2130555"},
      {"", "0555 12", "phone-customer:tel:055512"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto answer = create(replaced(kPurchase, R"("phone":"+213 555","cin":"ab 12 345")",
                                        std::string(R"("phone":")") + c.phone + R"(","cin":")" + c.cin + "\""),
                               "key-" + std::to_string(n++));
    EXPECT_EQ(member(member(answer, "party"), "credit_customer_id"), std::string("\"") + c.key + "\"") << answer;
  }
}

TEST_F(DealCreate, AReferenceAlreadyTakenIsSkippedAndNeverDrawnAgain) {
  ASSERT_EQ(member(create(kPurchase, "r-1"), "ref"), R"("D-0001")");
  exec("UPDATE phone_deals SET ref='D-0002'");
  exec("INSERT INTO phone_deal_parties SELECT 'party_x',party_key,kind,name,phone,cin,version,created_at,updated_at,"
       "created_by_id,created_by_name,updated_by_id,updated_by_name FROM phone_deal_parties");
  EXPECT_EQ(member(create(kPurchase, "r-2"), "ref"), R"("D-0003")");
  EXPECT_EQ(member(create(kPurchase, "r-3"), "ref"), R"("D-0004")");
}

}  // namespace
}  // namespace pos::test
