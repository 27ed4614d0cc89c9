// Changing deals after creation: replays and reused keys, cancel, archive,
// reversal with its counter-postings, and linking a line to a registered
// phone, all through the commands.
#include <gtest/gtest.h>

#include "deal_core_fixture.hpp"

namespace pos::test {
namespace {

// One phone bought for 1,500.00: in cash, or partly on account with a holdback.
constexpr const char* kCashPurchase =
    R"({"kind":"purchase","currency":"DZD","party":{"kind":"customer","name":"Karim","cin":"AB1"},)"
    R"("lines":[{"side":"in","kind":"phone","label":"iPhone","value_cents":150000,"qty":1},)"
    R"({"side":"out","kind":"product","label":"Case","value_cents":0,"qty":1}],)"
    R"("settlements":[{"direction":"out","method":"cash","amount_cents":150000}]})";
constexpr const char* kAccountPurchase =
    R"({"kind":"purchase","currency":"DZD","party":{"kind":"customer","name":"Karim","cin":"AB1"},)"
    R"("lines":[{"side":"in","kind":"phone","label":"iPhone","value_cents":150000,"qty":1}],)"
    R"("settlements":[{"direction":"out","method":"account","amount_cents":100000}],)"
    R"("holdback":{"amount_cents":50000,"release_after":"2026-04-01","reason":"frp"}})";

class DealLifecycle : public DealCoreTest {
 protected:
  void SetUp() override {
    DealCoreTest::SetUp();
    sign_in("Amina", "admin");
  }

  std::string by_version(const std::string& command, const std::string& deal, std::int64_t version,
                         const std::string& key, const std::string& extra = "") {
    return call_text(command, R"({"dealId":")" + deal + R"(","expectedVersion":)" + std::to_string(version) +
                                  R"(,"idempotencyKey":")" + key + "\"" + extra + "}");
  }
  std::string reverse(const std::string& deal, std::int64_t version, const std::string& key,
                      const std::string& reason = "wrong phone") {
    return by_version("phone_deal_reverse", deal, version, key, R"(,"reason":")" + reason + "\"");
  }
  static std::string refusal(const std::string& message) { return "ERR: Invalid parameter name: " + message; }
};

TEST_F(DealLifecycle, ARepeatedKeyReplaysItsFirstAnswerAndAnyOtherUseIsRefused) {
  const auto first = create(kCashPurchase, " K-1 ");
  const auto deal = id_of(first);
  const auto rows = deal_row_counts();
  // The same request with its members in another order, the key without blanks.
  EXPECT_EQ(create(R"({"settlements":[{"amount_cents":150000,"method":"cash","direction":"out"}],)"
                   R"("lines":[{"side":"in","kind":"phone","label":"iPhone","value_cents":150000,"qty":1},)"
                   R"({"side":"out","kind":"product","label":"Case","value_cents":0,"qty":1}],)"
                   R"("party":{"cin":"AB1","kind":"customer","name":"Karim"},"currency":"DZD","kind":"purchase"})",
                   "K-1"),
            first);
  EXPECT_EQ(deal_row_counts(), rows);
  EXPECT_EQ(create(std::string(kCashPurchase).replace(std::string(kCashPurchase).find("Karim"), 5, "Karin"), "K-1"),
            refusal("idempotency key was already used by phone_deal.create with a different request"));
  EXPECT_EQ(text("SELECT create_idempotency_key FROM phone_deals"), "K-1");
  EXPECT_EQ(text("SELECT COALESCE(deal_id,'null') || ' ' || idempotency_key FROM phone_deal_operations"), "null K-1");
  EXPECT_EQ(text("SELECT details || ' ' || COALESCE(entity_id,'null') FROM audit_log WHERE action='phone_deal.create'"),
            R"({"has_collateral":false,"has_consignment":false,"has_holdback":false,"kind":"purchase",)"
            R"("line_count":2,"party_kind":"customer","settlement_count":1} null)");

  const auto archived = by_version("phone_deal_archive", deal, 1, "A-1");
  EXPECT_EQ(member(archived, "version"), "2");
  EXPECT_EQ(member(archived, "archived_at"), member(archived, "updated_at"));
  // The deal changed since; the replay still answers what the call answered.
  exec("UPDATE phone_deals SET notes='changed'");
  EXPECT_EQ(by_version("phone_deal_archive", deal, 1, "A-1"), archived);
  EXPECT_EQ(by_version("phone_deal_cancel", deal, 1, "A-1"),
            refusal("idempotency key was already used by phone_deal.archive with a different request"));
  EXPECT_EQ(by_version("phone_deal_archive", deal, 2, "A-1"),
            refusal("idempotency key was already used by phone_deal.archive with a different request"));

  // Failures leave their keys free.
  EXPECT_EQ(by_version("phone_deal_archive", deal, 1, "A-2"), refusal("version conflict: expected 1, current 2"));
  EXPECT_EQ(by_version("phone_deal_archive", deal, 2, "A-2"), refusal("phone deal is already archived"));
  EXPECT_EQ(by_version("phone_deal_cancel", deal, 2, "A-2"), refusal("archived phone deals cannot be mutated"));
  EXPECT_EQ(reverse(deal, 2, "A-2"), refusal("archived phone deals cannot be mutated"));
  EXPECT_EQ(by_version("phone_deal_cancel", deal, 2, "   "), refusal("idempotency_key is required"));
  EXPECT_EQ(member(create(kCashPurchase, "A-2"), "ref"), R"("D-0002")");
  EXPECT_EQ(by_version("phone_deal_archive", "deal_none", 1, "A-3"), refusal("phone deal not found"));
}

TEST_F(DealLifecycle, OnlyUnpostedDraftsCancelAndOnlyFinishedDealsArchive) {
  const auto draft = id_of(create(kCashPurchase, "c-1"));
  exec("UPDATE phone_deals SET status='draft' WHERE id='" + draft + "'");
  const auto open = id_of(create(kAccountPurchase, "c-2"));
  const auto posted_draft = id_of(create(kAccountPurchase, "c-3"));
  exec("UPDATE phone_deals SET status='draft' WHERE id='" + posted_draft + "'");

  struct Case {
    std::string command;
    std::string deal;
    std::string answer;
  };
  const std::string kOnlyDrafts = refusal("only an unposted draft deal can be cancelled; use reversal for posted deals");
  const std::string kOnlyFinished = refusal("only settled, reversed, or cancelled phone deals can be archived");
  for (const auto& c : std::vector<Case>{
           {"phone_deal_cancel", open, kOnlyDrafts},
           {"phone_deal_cancel", posted_draft, kOnlyDrafts},
           {"phone_deal_archive", open, kOnlyFinished},
           {"phone_deal_archive", draft, kOnlyFinished},
           {"reverse", draft, refusal("deal cannot be reversed from its current status")},
       }) {
    const auto answer = c.command == "reverse" ? reverse(c.deal, 1, "x-" + c.deal)
                                               : by_version(c.command, c.deal, 1, "x-" + c.command + c.deal);
    EXPECT_EQ(answer, c.answer) << c.command;
  }

  now_ += std::chrono::minutes(5);
  const auto cancelled = by_version("phone_deal_cancel", draft, 1, "c-4");
  EXPECT_EQ(member(cancelled, "status"), R"("cancelled")");
  EXPECT_EQ(member(cancelled, "settled_at"), "null");
  EXPECT_EQ(member(cancelled, "version"), "2");
  EXPECT_EQ(member(cancelled, "updated_at"), R"("2026-03-01T10:05:00.250+00:00")");
  EXPECT_EQ(text("SELECT updated_by_id || '/' || updated_by_name FROM phone_deals WHERE id='" + draft + "'"),
            std::to_string(scalar_int("SELECT id FROM users")) + "/Amina");
  EXPECT_EQ(by_version("phone_deal_cancel", draft, 2, "c-5"),
            refusal("deal is terminal (cancelled) and cannot be mutated"));
  EXPECT_EQ(reverse(draft, 2, "c-5"), refusal("deal is terminal (cancelled) and cannot be mutated"));
  EXPECT_EQ(member(by_version("phone_deal_archive", draft, 2, "c-5"), "version"), "3");
}

TEST_F(DealLifecycle, AReversalCounterPostsEveryEntryAndClosesTheHoldback) {
  const auto created = create(kAccountPurchase, "r-1");
  const auto deal = id_of(created);
  // The shop pays 400.00 of what it owes, a minute later.
  now_ += std::chrono::minutes(1);
  const auto settlement = text("SELECT id FROM phone_deal_settlements");
  const auto paid = call_text("phone_deal_record_payment",
                              R"({"dealId":")" + deal + R"(","settlementId":")" + settlement +
                                  R"(","amountCents":40000,"expectedVersion":1,"idempotencyKey":"p-1"})");
  ASSERT_EQ(member(paid, "version"), "2") << paid;
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM customer_credits"), -60000);

  EXPECT_EQ(reverse(deal, 2, "r-2", "   "), refusal("reversal reason is required"));
  now_ += std::chrono::minutes(1);
  const auto reversed = reverse(deal, 2, "r-2", "  wrong phone  ");
  EXPECT_EQ(member(reversed, "status"), R"("reversed")");
  EXPECT_EQ(member(reversed, "reversal_reason"), R"("  wrong phone  ")");
  EXPECT_EQ(member(reversed, "reversed_at"), R"("2026-03-01T10:02:00.250+00:00")");
  EXPECT_EQ(member(reversed, "version"), "3");
  EXPECT_EQ(member(member(reversed, "holdback"), "note"), R"("Closed by deal reversal")");
  EXPECT_EQ(member(member(reversed, "holdback"), "forfeited_at"), R"("2026-03-01T10:02:00.250+00:00")");

  // Oldest entry first: +1,000.00 against the settlement, then -400.00
  // against the payment; each original points to its counter-entry.
  EXPECT_EQ(text("SELECT group_concat(o.signed_amount_cents || '>' || c.signed_amount_cents || ' ' || c.source_type "
                 "|| ' ' || (c.idempotency_key = 'r-2:' || o.id) || ' ' || t.reference || ' ' || t.notes || ' ' || "
                 "t.type, '; ') FROM (SELECT * FROM phone_deal_ledger_links WHERE reversed_by_link_id IS NOT NULL "
                 "ORDER BY created_at) o JOIN phone_deal_ledger_links c ON c.id = o.reversed_by_link_id "
                 "JOIN credit_transactions t ON t.id = c.credit_transaction_id"),
            "-100000>100000 reversal 1 Deal-D-0001-REV   wrong phone   charge; "
            "40000>-40000 reversal 1 Deal-D-0001-REV   wrong phone   payment");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_ledger_links WHERE reversed_by_link_id IS NULL"), 2);
  EXPECT_EQ(text("SELECT group_concat(amount_cents, ',') FROM (SELECT amount_cents FROM credit_transactions "
                 "ORDER BY id)"),
            "-100000,40000,100000,-40000");
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM customer_credits"), 0);

  // The same call replays; a new one finds the deal terminal.
  const auto rows = deal_row_counts();
  EXPECT_EQ(reverse(deal, 2, "r-2", "  wrong phone  "), reversed);
  EXPECT_EQ(deal_row_counts(), rows);
  EXPECT_EQ(reverse(deal, 3, "r-3"), refusal("deal is terminal (reversed) and cannot be mutated"));
  EXPECT_EQ(call_text("phone_deal_record_payment",
                      R"({"dealId":")" + deal + R"(","settlementId":")" + settlement +
                          R"(","amountCents":100,"expectedVersion":3,"idempotencyKey":"p-2"})"),
            refusal("deal is terminal (reversed) and cannot be mutated"));

  // A cash deal has nothing to counter-post and no account to need.
  const auto cash = id_of(create(kCashPurchase, "r-4"));
  EXPECT_EQ(member(reverse(cash, 1, "r-5"), "status"), R"("reversed")");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM credit_transactions"), 4);

  // An imported deal with a deferred settlement cannot be reversed.
  const auto imported = id_of(create(kAccountPurchase, "r-6"));
  exec("UPDATE phone_deals SET created_by_id='migration' WHERE id='" + imported + "'");
  EXPECT_EQ(reverse(imported, 1, "r-7"),
            refusal("legacy deal ledger entries are not linkable automatically; reconcile and link them before "
                    "reversal"));
}

TEST_F(DealLifecycle, ALineIsLinkedToALiveRegistrationWhoseBarcodeAgrees) {
  auto registration = [&](const std::string& barcode, const std::string& imei) {
    auto g = guard();
    EXPECT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, "
                                 "seller_cin, brand, model, connection_type, source_device_id, product_barcode) "
                                 "VALUES (?1, '2026-01-01', 'S', '06', 'AB1', 'X', 'Y', 'usb', 'dev', ?2)",
                                 {imei, barcode == "<null>" ? db::Param(nullptr) : db::Param(barcode)}));
    return db::last_insert_rowid(*g);
  };
  const auto with_barcode = registration("PH-1", "111");
  const auto without_barcode = registration("<null>", "222");
  const auto deleted = registration("PH-3", "333");
  exec("UPDATE phone_registrations SET deleted_at='2026-02-01' WHERE id=" + std::to_string(deleted));

  const auto deal = id_of(create(kCashPurchase, "l-0"));
  const auto phone_line = text("SELECT id FROM phone_deal_lines WHERE kind='phone'");
  const auto product_line = text("SELECT id FROM phone_deal_lines WHERE kind='product'");
  auto link = [&](const std::string& line, std::int64_t registration_id, const std::string& barcode,
                  std::int64_t version, const std::string& key) {
    return call_text("phone_deal_link_line_phone",
                     R"({"dealId":")" + deal + R"(","lineId":")" + line + R"(","phoneRegisterId":)" +
                         std::to_string(registration_id) + barcode + R"(,"expectedVersion":)" +
                         std::to_string(version) + R"(,"idempotencyKey":")" + key + "\"}");
  };
  struct Case {
    std::string line;
    std::int64_t registration;
    std::string barcode;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{
           {product_line, with_barcode, "", "phone deal line not found"},
           {"dl_none", with_barcode, "", "phone deal line not found"},
           {phone_line, 0, "", "phone registration id must be positive"},
           {phone_line, deleted, "", "phone registration not found"},
           {phone_line, with_barcode, R"(,"productBarcode":"PH-2")",
            "product barcode does not match the phone registration"},
       })
    EXPECT_EQ(link(c.line, c.registration, c.barcode, 1, "l-1"), refusal(c.message)) << c.message;

  const auto linked = link(phone_line, with_barcode, R"(,"productBarcode":" PH-1 ")", 1, "l-1");
  EXPECT_EQ(member(linked, "version"), "2");
  EXPECT_EQ(text("SELECT phone_register_id || ' ' || product_barcode || ' ' || version FROM phone_deal_lines "
                 "WHERE kind='phone'"),
            std::to_string(with_barcode) + " PH-1 2");
  EXPECT_EQ(link(phone_line, with_barcode, R"(,"productBarcode":" PH-1 ")", 1, "l-1"), linked);
  EXPECT_EQ(link(product_line, with_barcode, R"(,"productBarcode":" PH-1 ")", 1, "l-1"),
            refusal("idempotency key was already used by phone_deal.link_line_phone with a different request"));

  // Without a barcode on the registration the given text is kept as it came,
  // and none given keeps the line's own.
  link(phone_line, without_barcode, R"(,"productBarcode":" loose ")", 2, "l-2");
  EXPECT_EQ(text("SELECT product_barcode FROM phone_deal_lines WHERE kind='phone'"), " loose ");
  link(phone_line, without_barcode, "", 3, "l-3");
  EXPECT_EQ(text("SELECT product_barcode || ' ' || version FROM phone_deal_lines WHERE kind='phone'"), " loose  4");
  EXPECT_EQ(scalar_int("SELECT version FROM phone_deals"), 4);
}

TEST_F(DealLifecycle, AUserWithOnlyTheDealKeyMayDealButNotReadOneDeal) {
  const auto clerk = sign_in("Omar", "cashier");
  EXPECT_EQ(create(kCashPurchase, "g-1"), "ERR: Permission denied");
  set_override(clerk.id, "phone_deals", true);
  const auto deal = id_of(create(kCashPurchase, "g-1"));
  EXPECT_EQ(text("SELECT operator FROM phone_deals"), "Omar");
  EXPECT_EQ(call_text("phone_deal_get", R"({"dealId":")" + deal + "\"}"), "ERR: Permission denied: phone_register");
  EXPECT_EQ(call_text("phone_deal_get", R"({"dealId":""})"), "ERR: Permission denied: phone_register");
  EXPECT_EQ(member(call_text("phone_deal_list_page", R"({"limit":5})"), "has_more"), "false");
  // Arguments are read before the guard.
  set_override(clerk.id, "phone_deals", false);
  EXPECT_EQ(call_text("phone_deal_list_page", "{}"),
            "ERR: invalid args `limit` for command `phone_deal_list_page`: command phone_deal_list_page missing "
            "required key limit");
}

}  // namespace
}  // namespace pos::test
