// Gift cards through the command handler, on a real store database whose data
// folder holds the key that seals the codes.
#include <gtest/gtest.h>

#include "accounts/pin_hash.hpp"
#include "checkout/checkout_commands.hpp"
#include "checkout/checkout_test_support.hpp"
#include "customers/customer_commands.hpp"
#include "customers/gift_card_code.hpp"

namespace pos::test {
namespace {

constexpr const char* kCode = "GC-1234-5678-9012";

class GiftCardTest : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    services_.data_dir = dir_.path();
    commands::CommandTable table;
    checkout::register_checkout_commands(table);
    customers::register_gift_card_commands(table);
    start(std::move(table));
    sign_in("Amal", "admin");
  }

  std::string create_card(const std::string& code, const std::string& pin, double value,
                    const std::string& expires_at = "") {
    return call_text("create_gift_card",
                     R"({"code":")" + code + R"(","codeHash":"ignored","pinHash":")" + pin +
                         R"(","initialValue":)" + std::to_string(value) +
                         R"(,"currency":"DZD","purchaserName":"Rym","purchaserContact":"0555","recipientName":"Sami",)"
                         R"("recipientEmail":"s@x.dz","message":"Bon anniversaire","expiresAt":")" + expires_at +
                         R"("})");
  }
  std::string movement(const std::string& command, const std::string& id, const std::string& amount,
                       const std::string& extra = "") {
    return call_text(command, R"({"cardId":)" + id + R"(,"amount":)" + amount +
                                  R"(,"reference":"R1","location":"Front","cashier":"typed name")" + extra + "}");
  }
  std::string redeem(const std::string& id, const std::string& amount, const std::string& code = kCode) {
    return movement("redeem_gift_card_atomic", id, amount, R"(,"code":")" + code + R"(")");
  }
  std::string reload(const std::string& id, const std::string& amount) {
    return movement("reload_gift_card_atomic", id, amount);
  }
  std::string card_state(const std::string& id) {
    return text_value("SELECT status || ' ' || current_balance_cents FROM gift_cards WHERE id = " + id);
  }
};

TEST_F(GiftCardTest, NewCardsKeepNoSpendableSecretAndAnswerNone) {
  const auto id = create_card(kCode, "4321", 50);
  ASSERT_EQ(id, "1");
  const auto code_hash = customers::gift_card_code_hash(dir_.path(), kCode);
  ASSERT_TRUE(code_hash);
  EXPECT_EQ(text_value("SELECT code FROM gift_cards"), "••••9012");
  EXPECT_EQ(text_value("SELECT code_hash FROM gift_cards"), *code_hash);
  const auto pin_hash = text_value("SELECT pin_hash FROM gift_cards");
  EXPECT_TRUE(pin_hash.starts_with("$argon2id$")) << pin_hash;
  EXPECT_TRUE(accounts::verify_secret_argon2("4321", pin_hash));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM gift_cards WHERE instr(code || code_hash || pin_hash, '4321') > 0 "
                       "OR instr(code || code_hash || pin_hash, '1234-5678') > 0"),
            0);

  const std::string answer =
      R"({"activated_at":"2026-03-01T10:00:00.250+00:00","code":"••••9012","code_hash":"",)"
      R"("created_at":"2026-03-01T10:00:00.250+00:00","currency":"DZD","current_balance":50.0,)"
      R"("expires_at":"","id":1,"initial_value":50.0,"message":"Bon anniversaire","pin_hash":"",)"
      R"("purchaser_contact":"0555","purchaser_name":"Rym","recipient_email":"s@x.dz","recipient_name":"Sami",)"
      R"("status":"active","updated_at":"2026-03-01T10:00:00.250+00:00"})";
  EXPECT_EQ(call_text("get_all_gift_cards"), "[" + answer + "]");

  // The lookup takes the typed code, and the PIN of a card that has one.
  struct Lookup {
    std::string body;
    std::string answer;
  };
  for (const auto& c : std::vector<Lookup>{
           {R"({"codeHash":" GC-1234-5678-9012 ","pin":"4321"})", answer},
           {R"({"codeHash":"GC-1234-5678-9012","pin":"9999"})",
            "ERR: Invalid parameter name: Gift card verification failed"},
           {R"({"codeHash":"GC-1234-5678-9012"})", "ERR: Invalid parameter name: Gift card PIN is required"},
           {R"({"codeHash":"gc-1234-5678-9012","pin":"4321"})", "null"},
           {R"({"codeHash":")" + *code_hash + R"(","pin":"4321"})", "null"},
           {R"({"codeHash":"","pin":"4321"})", "null"},
       })
    EXPECT_EQ(call_text("get_gift_card_by_hash", c.body), c.answer) << c.body;

  EXPECT_EQ(create_card(" GC-1234-5678-9012", "", 5), "ERR: UNIQUE constraint failed: gift_cards.code_hash");
  EXPECT_EQ(create_card("   ", "", 5), "ERR: Invalid parameter name: Gift card code is required");
  EXPECT_EQ(create_card("7788", "", 5), "2");
  EXPECT_EQ(text_value("SELECT code || '|' || pin_hash FROM gift_cards WHERE id = 2"), "••••|");
  EXPECT_EQ(call_text("get_gift_card_by_hash", R"({"codeHash":"7788"})").find(R"("id":2)") != std::string::npos, true);

  // Redeeming a card with a PIN takes the PIN as well as the code.
  EXPECT_EQ(redeem("1", "5"), "ERR: Invalid parameter name: Gift card PIN is required");
  EXPECT_EQ(movement("redeem_gift_card_atomic", "1", "5", R"(,"code":"GC-1234-5678-9012","pin":"0000")"),
            "ERR: Invalid parameter name: Gift card verification failed");
  EXPECT_EQ(movement("redeem_gift_card_atomic", "1", "5", R"(,"code":"GC-1234-5678-9012","pin":"4321")"), "45.0");
}

TEST_F(GiftCardTest, RedeemAndReloadMoveTheBalanceWithOneMovementAndAuditEach) {
  ASSERT_EQ(create_card(kCode, "", 50), "1");
  struct Step {
    std::string command;
    std::string amount;
    std::string answer;
    std::string state;
  };
  for (const auto& s : std::vector<Step>{
           {"redeem", "0", "ERR: Invalid parameter name: Gift card redemption amount must be positive", "active 5000"},
           {"redeem", "-5", "ERR: Invalid parameter name: Gift card redemption amount must be positive", "active 5000"},
           {"redeem", "20", "30.0", "active 3000"},
           {"redeem", "30.01", "ERR: Invalid parameter name: Insufficient balance", "active 3000"},
           {"redeem", "0.005", "29.99", "active 2999"},
           {"redeem", "29.99", "0.0", "used 0"},
           {"redeem", "1", "ERR: Invalid parameter name: Card is not active", "used 0"},
           {"reload", "0", "ERR: Invalid parameter name: Gift card reload amount must be positive", "used 0"},
           {"reload", "1e17", "ERR: Invalid parameter name: Gift card reload amount is too large", "used 0"},
           {"reload", "10", "10.0", "active 1000"},
       }) {
    const auto answer = s.command == "redeem" ? redeem("1", s.amount) : reload("1", s.amount);
    EXPECT_EQ(answer, s.answer) << s.command << " " << s.amount;
    EXPECT_EQ(card_state("1"), s.state) << s.command << " " << s.amount;
  }
  // Someone without the card's code spends nothing and learns nothing.
  EXPECT_EQ(redeem("1", "1", "GC-0000-0000-0000"), "ERR: Invalid parameter name: Gift card verification failed");
  EXPECT_EQ(redeem("1", "1", ""), "ERR: Invalid parameter name: Gift card verification failed");
  EXPECT_EQ(redeem("9", "1"), "ERR: Query returned no rows");
  EXPECT_EQ(reload("9", "1"), "ERR: Query returned no rows");
  EXPECT_EQ(card_state("1"), "active 1000");

  EXPECT_EQ(text_value("SELECT group_concat(type || ':' || amount_cents || ':' || amount || ':' || balance_after_cents "
                       "|| ':' || reference || ':' || cashier, ' ') FROM (SELECT * FROM gift_card_transactions "
                       "ORDER BY id)"),
            "redeem:-2000:-20.0:3000:R1:typed name redeem:-1:-0.01:2999:R1:typed name "
            "redeem:-2999:-29.99:0:R1:typed name reload:1000:10.0:1000:R1:typed name");
  EXPECT_EQ(text_value("SELECT group_concat(action || ':' || user || ':' || details || ':' || entity_id, ' | ') FROM "
                       "(SELECT * FROM audit_log WHERE entity_type = 'gift_card' ORDER BY rowid)"),
            "gift_card.redeemed:Amal:Redeemed 20 from gift card #1:1 | "
            "gift_card.redeemed:Amal:Redeemed 0.01 from gift card #1:1 | "
            "gift_card.redeemed:Amal:Redeemed 29.99 from gift card #1:1 | "
            "gift_card.reloaded:Amal:Reloaded 10 onto gift card #1:1");
  const auto listed = call_text("get_gift_card_transactions", R"({"cardId":1})");
  EXPECT_NE(listed.find(R"("amount":-20.0,"balance_after":30.0,"card_id":1,"cashier":"typed name")"),
            std::string::npos)
      << listed;

  // Reloading needs the edit key; a refused call writes nothing.
  const auto cashier = sign_in("Nadia", "cashier");
  set_override(cashier.id, "gift_cards.edit", false);
  EXPECT_EQ(reload("1", "10"), "ERR: Permission denied: gift_cards.edit");
  EXPECT_EQ(card_state("1"), "active 1000");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM gift_card_transactions"), 4);
}

TEST_F(GiftCardTest, ExpiryStopsRedemptionAndReload) {
  // The clock is pinned at 2026-03-01T10:00:00.250Z.
  ASSERT_EQ(create_card("PAST-0000-0001", "", 50, "2026-03-01T09:59:00+00:00"), "1");
  ASSERT_EQ(create_card("DATE-0000-0002", "", 50, "2026-12-31"), "2");
  ASSERT_EQ(create_card("OPEN-0000-0003", "", 50, ""), "3");
  ASSERT_EQ(create_card("EDGE-0000-0004", "", 50, "2026-03-01T11:00:00.250+01:00"), "4");
  struct Case {
    std::string id;
    std::string code;
    std::string redeemed;
    std::string reloaded;
    std::string state;
  };
  for (const auto& c : std::vector<Case>{
           {"1", "PAST-0000-0001", "ERR: Invalid parameter name: Card has expired",
            "ERR: Invalid parameter name: Card has expired", "expired 5000"},
           {"2", "DATE-0000-0002", "ERR: Invalid parameter name: Card has invalid expiration date",
            "ERR: Invalid parameter name: Card has invalid expiration date", "active 5000"},
           {"3", "OPEN-0000-0003", "45.0", "55.0", "active 5500"},
           {"4", "EDGE-0000-0004", "45.0", "55.0", "active 5500"},
       }) {
    EXPECT_EQ(redeem(c.id, "5", c.code), c.redeemed) << c.code;
    EXPECT_EQ(reload(c.id, "10"), c.reloaded) << c.code;
    EXPECT_EQ(card_state(c.id), c.state) << c.code;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM gift_card_transactions WHERE card_id IN (1, 2)"), 0);
}

TEST_F(GiftCardTest, PlainChangesNeverMoveTheBalanceAndDeletionTakesTheMovements) {
  ASSERT_EQ(create_card(kCode, "", 50), "1");
  ASSERT_EQ(redeem("1", "10"), "40.0");
  EXPECT_EQ(call_text("update_gift_card", R"({"id":1,"currentBalance":40,"status":"blocked"})"), "null");
  EXPECT_EQ(card_state("1"), "blocked 4000");
  EXPECT_EQ(call_text("update_gift_card", R"({"id":1,"currentBalance":400,"status":"active"})"),
            "ERR: Invalid parameter name: Gift card balance changes only through redemption or reload");
  EXPECT_EQ(card_state("1"), "blocked 4000");
  EXPECT_EQ(call_text("update_gift_card", R"({"id":9,"currentBalance":0,"status":"active"})"),
            "ERR: Query returned no rows");

  const std::string row = R"(,"txType":"adjust","amount":-3,"balanceAfter":37,"reference":"","location":"","cashier":""})";
  EXPECT_EQ(call_text("add_gift_card_transaction", R"({"cardId":9)" + row), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(call_text("add_gift_card_transaction", R"({"cardId":1)" + row), "2");
  EXPECT_EQ(card_state("1"), "blocked 4000");

  EXPECT_EQ(call_text("delete_gift_card", R"({"id":1})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM gift_cards") + scalar_int("SELECT COUNT(*) FROM gift_card_transactions"),
            0);
  EXPECT_EQ(call_text("get_gift_card_transactions", R"({"cardId":1})"), "[]");
  EXPECT_EQ(call_text("delete_gift_card", R"({"id":1})"), "ERR: Query returned no rows");
}

TEST_F(GiftCardTest, OlderCardsAreSealedWhenTheDatabaseOpens) {
  exec("INSERT INTO gift_cards (id, code, code_hash, pin_hash, initial_value, current_balance, current_balance_cents) "
       "VALUES (7, 'OLD-CARD-0001', 'caller-hash-1', 'caller-pin-hash', 20, 20, 2000), "
       "(8, ' OLD-CARD-0001', 'caller-hash-2', '', 5, 5, 500), "
       "(9, 'NEW-CARD-0003', 'caller-hash-3', NULL, 5, 5, 500)");
  {
    auto reopened = db::open_store_database(dir_.path() / "store.db");
    ASSERT_TRUE(reopened) << reopened.error().message;
  }
  const auto hash = customers::gift_card_code_hash(dir_.path(), "OLD-CARD-0001");
  ASSERT_TRUE(hash);
  EXPECT_EQ(text_value("SELECT group_concat(id || ':' || code || ':' || code_hash, ' ') FROM gift_cards WHERE id < 9"),
            "7:••••0001:" + *hash + " 8:••••0001:unmatchable-8");
  const auto pin_hash = text_value("SELECT pin_hash FROM gift_cards WHERE id = 7");
  EXPECT_TRUE(accounts::verify_secret_argon2("caller-pin-hash", pin_hash)) << pin_hash;
  EXPECT_EQ(text_value("SELECT pin_hash FROM gift_cards WHERE id = 9"), "");
  EXPECT_EQ(redeem("9", "1", "NEW-CARD-0003"), "4.0");
  // A second opening finds nothing left to seal.
  const auto before = text_value("SELECT group_concat(code_hash || pin_hash) FROM gift_cards");
  ASSERT_TRUE(db::open_store_database(dir_.path() / "store.db"));
  EXPECT_EQ(text_value("SELECT group_concat(code_hash || pin_hash) FROM gift_cards"), before);
}

TEST_F(GiftCardTest, CheckoutSpendsACardOnlyForItsCodeAndPin) {
  const auto product = insert_product("A", 1000, 20);
  ASSERT_EQ(create_card(kCode, "4321", 50), "1");
  const auto sale = [&](const std::string& tender) {
    return call_text("create_sale_with_payment",
                     R"({"deviceId":"till-1","items":[{"sale_id":0,"product_id":)" + std::to_string(product) +
                         R"(,"barcode":"A","product_name":"Tea","quantity":1,"unit_price":10.0,"subtotal":10.0}])" +
                         tender + "}");
  };
  struct Case {
    std::string tender;
    std::string refusal;
  };
  for (const auto& c : std::vector<Case>{
           {R"(,"paymentMethod":"gift_card","giftCardId":1,"giftCardHash":"GC-1234-5678-9012","giftCardPin":"1111")",
            "ERR: Invalid parameter name: Gift card verification failed"},
           {R"(,"paymentMethod":"gift_card","giftCardId":1,"giftCardHash":"GC-1234-5678-9012")",
            "ERR: Invalid parameter name: Gift card PIN is required"},
           {R"(,"paymentMethod":"gift_card","giftCardId":1,"giftCardHash":"GC-9999-5678-9012","giftCardPin":"4321")",
            "ERR: Invalid parameter name: Gift card verification failed"},
           {R"(,"paymentMethod":"gift_card","giftCardId":1,"giftCardHash":"GC-1234-5678-9012","giftCardPin":"4321",)"
            R"("appliedGiftCardId":1,"appliedGiftCardHash":"GC-1234-5678-9012","appliedGiftCardPin":"1111",)"
            R"("appliedGiftCardAmount":2)",
            "ERR: Invalid parameter name: Conflicting gift card PINs"},
       })
    EXPECT_EQ(sale(c.tender), c.refusal) << c.tender;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(card_state("1"), "active 5000");

  const auto paid =
      sale(R"(,"paymentMethod":"gift_card","giftCardId":1,"giftCardHash":" GC-1234-5678-9012","giftCardPin":"4321")");
  ASSERT_EQ(paid.rfind("ERR", 0), std::string::npos) << paid;
  EXPECT_EQ(card_state("1"), "active 4000");
  // Part by card, the rest in cash.
  const auto mixed = sale(R"(,"paymentMethod":"cash","amountReceived":6,"changeGiven":0,"appliedGiftCardId":1,)"
                          R"("appliedGiftCardHash":"GC-1234-5678-9012","appliedGiftCardPin":"4321",)"
                          R"("appliedGiftCardAmount":4)");
  ASSERT_EQ(mixed.rfind("ERR", 0), std::string::npos) << mixed;
  EXPECT_EQ(card_state("1"), "active 3600");
  EXPECT_EQ(text_value("SELECT group_concat(amount_cents || ':' || reference, ' ') FROM gift_card_transactions"),
            "-1000:Sale #" + paid + " -400:Sale #" + mixed);
}

}  // namespace
}  // namespace pos::test
