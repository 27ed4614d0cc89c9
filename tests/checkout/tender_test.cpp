// The money of a sale: tender rules, split rows, line amounts, gift-card and
// store-credit tenders, and the queue of post-commit jobs with its leases.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "checkout/post_commit_commands.hpp"
#include "checkout/stored_value_tenders.hpp"
#include "checkout/tender_stages.hpp"
#include "commands/commands_test_support.hpp"
#include "db/statement.hpp"

namespace pos::checkout {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <class T>
std::string outcome(const Result<T>& result) {
  return result ? std::string("ok") : result.error().message;
}

TEST(Tenders, RefusalsOfTheSingleTenderRuleAndTheOptionalAmounts) {
  struct Case {
    std::optional<std::string> method;
    std::optional<double> received;
    std::optional<double> change;
    std::int64_t due;
    std::string expected;
  };
  for (const Case& c : {
           Case{"cheque", {}, {}, 100, "Invalid parameter name: Unsupported payment method 'cheque'"},
           Case{"", {}, {}, 100, "Invalid parameter name: Unsupported payment method ''"},
           Case{" CASH ", -0.01, {}, 100, "Invalid parameter name: amount_received must be a non-negative finite number"},
           Case{"card", kNaN, {}, 100, "Invalid parameter name: amount_received must be a non-negative finite number"},
           Case{"cash", {}, kInf, 100, "Invalid parameter name: change_given must be a non-negative finite number"},
           Case{"cash", 9.99, {}, 1000, "Invalid parameter name: Cash payment has insufficient received amount"},
           Case{"cash", 20, 9.99, 1000,
                "Invalid parameter name: Cash change 9.99 does not match received 20.00 minus due 10.00"},
           Case{" Card ", {}, 0.01, 1000, "Invalid parameter name: Non-cash payments cannot include change"},
           Case{" Card ", {}, 0.004, 1000, "ok"},
           Case{"exchange", 5, {}, 1000, "ok"},
           Case{"cash", -0.0, {}, 0, "ok"},
       }) {
    EXPECT_EQ(outcome(validate_payment_and_change(c.method, c.received, c.change, c.due)), c.expected)
        << c.method.value_or("<none>");
  }
  EXPECT_EQ(outcome(validate_optional_amount(kNaN, "tip amount")), "Invalid parameter name: tip amount must be a finite amount");
  EXPECT_EQ(outcome(validate_optional_amount(-1.0, "discount amount")),
            "Invalid parameter name: discount amount cannot be negative");
  EXPECT_TRUE(validate_optional_amount(-0.0, "subtotal"));
  EXPECT_TRUE(validate_optional_amount(std::nullopt, "subtotal"));
}

TEST(Tenders, SettlesASingleTender) {
  const auto defaulted = validate_payment_and_change(std::nullopt, std::nullopt, std::nullopt, 1250).value();
  EXPECT_EQ(defaulted.method, "cash");
  EXPECT_EQ(defaulted.amount_received_cents, 1250);
  EXPECT_EQ(defaulted.amount_received, 12.5);
  EXPECT_EQ(defaulted.change_given_cents, 0);

  const auto cash = validate_payment_and_change("Cash", 20.0, 10.0, 1000).value();
  EXPECT_EQ(cash.amount_received_cents, 2000);
  EXPECT_EQ(cash.change_given_cents, 1000);

  // A card tender receives exactly what is due, whatever the screen sent.
  const auto card = validate_payment_and_change(" Card ", 50.0, 0.004, 1000).value();
  EXPECT_EQ(card.method, "card");
  EXPECT_EQ(card.amount_received_cents, 1000);
  EXPECT_EQ(card.change_given_cents, 0);
}

TEST(Tenders, ValidatesSplitTenders) {
  using S = SplitPaymentAllocation;
  struct Case {
    std::vector<S> splits;
    std::int64_t due;
    std::string expected;
  };
  for (const Case& c : {
           Case{{S{"exchange", 10, 0, 0}}, 1000, "Invalid parameter name: Unsupported split payment method 'exchange'"},
           Case{{S{" Cheque", 10, 0, 0}}, 1000, "Invalid parameter name: Unsupported split payment method ' Cheque'"},
           Case{{S{"card", 0, 0, 0}}, 1000, "Invalid parameter name: Split payment amounts must be positive"},
           Case{{S{"card", -5, 0, 0}}, 1000, "Invalid parameter name: Split payment amounts must be positive"},
           Case{{S{"card", kNaN, 0, 0}}, 1000, "Invalid parameter name: Split payment amounts must be positive"},
           Case{{S{"cash", 10, -3, 0}}, 1000, "Invalid parameter name: Cash split payment has insufficient received amount"},
           Case{{S{"cash", 6, 6, 0}, S{"card", 4.01, 0, 0}}, 1000,
                "Invalid parameter name: Split payments total 10.01 does not match sale total 10.00"},
           Case{{S{"card", 1e300, 0, 0}, S{"card", 1e300, 0, 0}}, 1000,
                "Invalid parameter name: Split payments total 92233720368547758.07 does not match sale total 10.00"},
           Case{{}, 1000, "ok"},
       }) {
    EXPECT_EQ(outcome(validate_split_payments(c.splits, c.due)), c.expected) << c.expected;
  }

  // Half a cent rounds away from zero; change is recomputed, never taken.
  const auto splits =
      validate_split_payments({S{" CASH", 10.125, 20, 999}, S{"card", 5, 99, 7}, S{"card", 0.01, 0, 0}}, 1514)
          .value();
  ASSERT_EQ(splits.size(), 3u);
  EXPECT_EQ(splits[0], (ValidatedSplit{"cash", 1013, 2000, 987}));
  EXPECT_EQ(splits[1], (ValidatedSplit{"card", 500, 500, 0}));
  EXPECT_TRUE(validate_split_payments({}, 1000).value().empty());
}

TEST(Tenders, ReadsSplitAllocationsWithTheirRefusals) {
  EXPECT_EQ(json::from_value<SplitPaymentAllocation>(
                *json::parse_json_value_text(R"({"method":"cash","amount":50,"amountReceived":60,"changeGiven":10})"))
                .value(),
            (SplitPaymentAllocation{"cash", 50.0, 60.0, 10.0}));
  auto missing = json::from_value<SplitPaymentAllocation>(
      *json::parse_json_value_text(R"({"method":"cash","amount":50,"amountReceived":60})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing field `changeGiven`");
}

class TenderStoreTest : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_post_commit_commands(table);
    start(std::move(table));
  }

  std::int64_t insert_sale(std::optional<std::int64_t> cashier = std::nullopt) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO sales (device_id, total_amount, items_count, cashier_id) VALUES ('d', 0, 1, ?1)",
                                 {cashier});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto answer = call(name, body);
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  std::string text_of_sql(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    return value ? *value : "ERR: " + value.error().message;
  }
};

TEST_F(TenderStoreTest, ChecksLineAmountsAndAddsBottleDeposits) {
  exec("INSERT INTO products (id, barcode, name, price, stock_quantity, bottle_deposit) VALUES "
       "(1, 'a', 'Water', 1, 5, 0.25), (2, 'b', 'Bread', 1, 5, NULL), (3, 'c', 'Cola', 1, 5, -0.5)");
  auto line = [](std::int64_t product, double price, std::int32_t quantity, double subtotal) {
    SaleItem item;
    item.product_id = product;
    item.product_name = "P" + std::to_string(product);
    item.unit_price = price;
    item.quantity = quantity;
    item.subtotal = subtotal;
    return item;
  };
  struct Case {
    std::vector<SaleItem> lines;
    std::string expected;  // the subtotal in cents, or the refusal
  };
  for (const Case& c : {
           Case{{}, "0"},
           Case{{line(2, 3.333, 3, 10.00)}, "1000"},
           Case{{line(2, 5, 2, 10.01)}, "1001"},
           Case{{line(1, 1, 6, 6), line(2, 2, 1, 2)}, "950"},
           Case{{line(1, 0, 0, -0.0)}, "0"},
           Case{{line(2, 5, 2, 10.02)}, "Invalid parameter name: Line subtotal mismatch for 'P2'"},
           Case{{line(2, 1, 1, -0.01)}, "Invalid parameter name: Line subtotal for 'P2' cannot be negative"},
           Case{{line(9, kInf, 1, kNaN)}, "Invalid parameter name: Line subtotal for 'P9' must be finite"},
           Case{{line(2, kInf, 1, 1)}, "Invalid parameter name: Unit price for 'P2' must be finite"},
           Case{{line(9, 1, 1, 1)}, "Invalid parameter name: Product 'P9' not found in inventory"},
           Case{{line(3, 1, 1, 1)}, "Invalid parameter name: Invalid bottle deposit for product 'P3'"},
           Case{{line(2, 9e16, 1, 9e16), line(2, 9e16, 1, 9e16)}, "Invalid parameter name: Sale subtotal overflow"},
       }) {
    auto g = guard();
    const auto total = check_sale_line_amounts(*g, c.lines);
    EXPECT_EQ(total ? std::to_string(*total) : total.error().message, c.expected) << c.expected;
  }
}

TEST_F(TenderStoreTest, ReplacesTheSplitRowsOfASale) {
  const auto sale = insert_sale();
  {
    auto g = guard();
    ASSERT_TRUE(replace_sale_payment_splits(*g, sale, {{"card", 100, 100, 0}}));
    ASSERT_TRUE(replace_sale_payment_splits(*g, sale, {{"cash", 1013, 2000, 987}, {"gift_card", 500, 500, 0}}));
  }
  EXPECT_EQ(text_of_sql("SELECT group_concat(method || ':' || amount || ':' || amount_cents || ':' || amount_received "
                        "|| ':' || change_given_cents, ' ') FROM sale_payment_splits"),
            "cash:10.13:1013:20.0:987 gift_card:5.0:500:5.0:0");
  auto g = guard();
  EXPECT_EQ(outcome(replace_sale_payment_splits(*g, sale + 1, {{"card", 1, 1, 0}})), "FOREIGN KEY constraint failed");
}

TEST_F(TenderStoreTest, CollectsGiftCardChargesPerCard) {
  GiftCardCharges charges;
  ASSERT_TRUE(add_gift_card_charge(charges, 7, 300, " h1 ", "Applied gift card"));
  ASSERT_TRUE(add_gift_card_charge(charges, 7, 200, "h1", "Gift card split payment"));
  ASSERT_EQ(charges.size(), 1u);
  EXPECT_EQ(charges.at(7).amount_cents, 500);
  EXPECT_EQ(outcome(add_gift_card_charge(charges, 7, 1, "h2", "Gift card payment")),
            "Invalid parameter name: Conflicting gift card verification hashes");
  EXPECT_EQ(outcome(add_gift_card_charge(charges, 8, 1, "   ", "Gift card split payment")),
            "Invalid parameter name: Gift card split payment requires a verified gift card hash");
  EXPECT_EQ(outcome(add_gift_card_charge(charges, 8, 1, std::nullopt, "Applied gift card")),
            "Invalid parameter name: Applied gift card requires a verified gift card hash");
}

TEST_F(TenderStoreTest, RedeemsACardOnlyWhileItIsActiveUnexpiredAndFunded) {
  exec("INSERT INTO gift_cards (id, code, code_hash, initial_value, current_balance, current_balance_cents, status, "
       "expires_at) VALUES (1, 'c1', 'h1', 50, 50, 5000, 'active', '2026-03-01T10:00:00.250Z'), "
       "(2, 'c2', 'h2', 50, 50, 5000, 'active', '2030-12-31'), (3, 'c3', 'h3', 50, 50, 5000, 'used', ''), "
       "(4, 'c4', 'h4', 50, 50, 5000, 'active', '2026-03-01T09:59:59Z'), "
       "(5, 'c5', 'h5', 50, 20, 0, 'active', NULL)");
  auto redeem = [&](std::int64_t id, std::int64_t cents) -> std::string {
    auto g = guard();
    auto card = read_gift_card_for_charge(*g, id);
    if (!card) return card.error().message;
    return outcome(redeem_gift_card(*g, *card, cents, "Sale #9", customers::GiftCardActor{7, "Mina"}, test::kPinnedNow));
  };
  EXPECT_EQ(redeem(2, 100), "Invalid parameter name: Card has invalid expiration date");
  EXPECT_EQ(redeem(3, 100), "Invalid parameter name: Card is not active");
  EXPECT_EQ(redeem(4, 100), "Invalid parameter name: Card has expired");
  EXPECT_EQ(redeem(1, 5001), "Invalid parameter name: Insufficient balance");
  EXPECT_EQ(redeem(99, 1), "Query returned no rows");
  // Expiring this very second still pays; the whole balance spends the card.
  EXPECT_EQ(redeem(1, 5000), "ok");
  // A card kept only in the real column still has its 20.00.
  EXPECT_EQ(redeem(5, 1500), "ok");
  EXPECT_EQ(text_of_sql("SELECT group_concat(id || ':' || status || ':' || current_balance_cents, ' ') FROM gift_cards "
                        "WHERE id IN (1, 5)"),
            "1:used:0 5:active:500");
  EXPECT_EQ(text_of_sql("SELECT group_concat(card_id || ':' || type || ':' || amount_cents || ':' || balance_after_cents "
                        "|| ':' || reference, ' ') FROM gift_card_transactions"),
            "1:redeem:-5000:0:Sale #9 5:redeem:-1500:500:Sale #9");
  // Every spent card leaves its audit entry, by the cashier.
  EXPECT_EQ(text_of_sql("SELECT group_concat(action || ':' || user || ':' || entity_id, ' ') FROM audit_log "
                        "WHERE entity_type = 'gift_card'"),
            "gift_card.redeemed:Mina:1 gift_card.redeemed:Mina:5");
}

TEST_F(TenderStoreTest, StoredValueTendersChargeCreditAndRefuseUnprovenCards) {
  const auto cashier = add_user("Mina", "cashier");
  const auto sale = insert_sale(cashier);
  exec("INSERT INTO customer_credits (id, customer_id, customer_name, credit_limit, credit_limit_cents, "
       "current_balance, current_balance_cents, status) VALUES (1, 'C-1', 'Rayan', 100, 10000, 90, 9000, 'active'), "
       "(2, 'C-2', 'Lina', 0, 0, 500, 0, 'active'), (3, 'C-3', 'Old', 0, 0, 0, 0, 'closed');"
       "INSERT INTO gift_cards (id, code, code_hash, initial_value, current_balance, current_balance_cents) "
       "VALUES (1, 'c1', 'h1', 50, 50, 5000)");
  auto apply = [&](SaleRequest request, std::string method, std::int64_t due, std::vector<ValidatedSplit> splits = {},
                   std::int64_t gift = 0, std::int64_t trade = 0) {
    auto g = guard();
    return outcome(apply_stored_value_tenders(*g, request, sale, method, due, splits, gift, trade));
  };
  SaleRequest to_rayan;
  to_rayan.credit_customer_id = "C-1";
  SaleRequest nobody;
  EXPECT_EQ(apply(to_rayan, "credit", 1001), "Invalid parameter name: Exceeds credit limit (100.00)");
  EXPECT_EQ(apply(nobody, " Credit", 500), "Invalid parameter name: Credit split payment requires a selected customer credit account");
  SaleRequest to_old;
  to_old.credit_customer_id = "C-3";
  EXPECT_EQ(apply(to_old, "credit", 1), "Invalid parameter name: Credit account is not active");
  EXPECT_EQ(apply(nobody, "credit", 5000, {}, 3000, 2001),
            "Invalid parameter name: Applied gift card and trade-in cannot exceed customer tender due");
  // Nothing left to tender: no account needed. Cash and card splits charge nothing.
  EXPECT_EQ(apply(nobody, "credit", 5000, {}, 0, 5000), "ok");
  SaleRequest with_card;
  with_card.gift_card_id = 1;
  with_card.gift_card_hash = "h1";
  EXPECT_EQ(apply(with_card, "split", 1000, {{"cash", 500, 500, 0}, {"card", 500, 500, 0}}), "ok");
  // The stored hash is what any card lookup shows: it proves nothing.
  EXPECT_EQ(apply(with_card, "gift_card", 1000), "Invalid parameter name: Gift card verification failed");
  EXPECT_EQ(apply(nobody, "gift_card", 1000), "Invalid parameter name: Gift card payment requires a verified gift card");
  EXPECT_EQ(apply(nobody, "split", 1000, {{"gift_card", 1000, 1000, 0}}),
            "Invalid parameter name: Gift card split payment requires a verified gift card");
  EXPECT_EQ(apply(nobody, "cash", 1000, {}, 500), "Invalid parameter name: Applied gift card amount provided without a card id");
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM gift_cards WHERE id = 1"), 5000);

  // Up to the limit exactly; an empty split list settles as the single tender.
  EXPECT_EQ(apply(to_rayan, "credit", 1000, {}), "ok");
  SaleRequest to_lina;
  to_lina.credit_customer_id = "C-2";
  to_lina.credit_customer_name = "Lina B.";
  EXPECT_EQ(apply(to_lina, "split", 1500, {{"credit", 1000, 1000, 0}, {"cash", 500, 600, 100}, {"credit", 2, 2, 0}}),
            "ok");
  EXPECT_EQ(text_of_sql("SELECT group_concat(id || ':' || current_balance_cents || ':' || current_balance, ' ') FROM "
                        "customer_credits WHERE id IN (1, 2)"),
            "1:10000:100.0 2:51002:510.02");
  EXPECT_EQ(text_of_sql("SELECT group_concat(credit_id || '|' || amount_cents || '|' || type || '|' || reference || '|' "
                        "|| sale_id || '|' || notes || '|' || recorded_by, ' / ') FROM credit_transactions"),
            "1|1000|charge|Sale #" + std::to_string(sale) + "|" + std::to_string(sale) + "|Checkout sale for Rayan|Mina / "
            "2|1002|charge|Sale #" + std::to_string(sale) + "|" + std::to_string(sale) + "|Checkout sale for Lina B.|Mina");
}

TEST_F(TenderStoreTest, PostCommitJobsAreClaimedWithLeasesAndRetriedUntilDead) {
  const auto sale = insert_sale();
  {
    auto g = guard();
    for (const auto& job : {PendingPostCommitJob{"shift_record", R"({"amount":5})"}, PendingPostCommitJob{"  ", "{}"},
                            PendingPostCommitJob{" recipe_deduction", "{}"}, PendingPostCommitJob{"third", "x"}})
      ASSERT_TRUE(enqueue_post_commit_job(*g, sale, job));
  }
  EXPECT_EQ(text_of_sql("SELECT group_concat('[' || kind || ']', ',') FROM (SELECT kind FROM sale_post_commit_jobs ORDER BY id)"),
            "[shift_record],[ recipe_deduction],[third]");

  EXPECT_EQ(call_text("list_pending_post_commit_jobs"), "ERR: Authentication required");
  sign_in("kitchen", "kitchen");
  EXPECT_EQ(call_text("mark_post_commit_job_done", R"({"id":1})"), "ERR: Permission denied: checkout");
  sign_in("Mina", "cashier");

  // Limit 0 claims one; the claimed job is leased and not handed out again.
  auto first = call_text("list_pending_post_commit_jobs", R"({"limit":0})");
  EXPECT_NE(first.find(R"("id":1,"kind":"shift_record","last_error":null,"payload":"{\"amount\":5}")"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find(R"("status":"processing")"), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_post_commit_jobs WHERE id = 1 AND "
                       "available_at = datetime(updated_at, '+5 minutes')"),
            1);
  auto rest = call_text("list_pending_post_commit_jobs");
  EXPECT_EQ(rest.find(R"("id":1,)"), std::string::npos) << rest;
  EXPECT_NE(rest.find(R"("id":2,)"), std::string::npos) << rest;
  EXPECT_NE(rest.find(R"("id":3,)"), std::string::npos) << rest;
  EXPECT_EQ(call_text("list_pending_post_commit_jobs"), "[]");

  // A lease that ran out hands the job out again, attempts untouched.
  exec("UPDATE sale_post_commit_jobs SET available_at = datetime('now', '-1 seconds') WHERE id = 1");
  auto again = call_text("list_pending_post_commit_jobs");
  EXPECT_NE(again.find(R"("attempts":0,)"), std::string::npos) << again;
  EXPECT_NE(again.find(R"("id":1,)"), std::string::npos) << again;

  EXPECT_EQ(call_text("mark_post_commit_job_done", R"({"id":2})"), "null");
  EXPECT_EQ(call_text("mark_post_commit_job_done", R"({"id":99})"), "ERR: Post-commit job 99 not found");
  EXPECT_EQ(call_text("mark_post_commit_job_failed", R"({"id":99,"error":"x"})"), "ERR: Post-commit job 99 not found");

  // Seven failures with the defaults come back after 30 seconds; the eighth is dead.
  const std::string long_error(2100, 'e');
  for (int attempt = 1; attempt <= 7; ++attempt)
    ASSERT_EQ(call_text("mark_post_commit_job_failed", R"({"id":1,"error":")" + long_error + R"("})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_post_commit_jobs WHERE id = 1 AND status = 'pending' AND attempts = 7 "
                       "AND length(last_error) = 2000 AND available_at = datetime(updated_at, '+30 seconds')"),
            1);
  EXPECT_EQ(call_text("mark_post_commit_job_failed", R"({"id":1,"error":"gone"})"), "null");
  EXPECT_EQ(text_of_sql("SELECT status || ':' || attempts || ':' || last_error FROM sale_post_commit_jobs WHERE id = 1"),
            "dead:8:gone");

  // A zero back-off waits one second; one allowed attempt dies at once.
  EXPECT_EQ(call_text("mark_post_commit_job_failed", R"({"id":3,"error":"é","backoffSeconds":0})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_post_commit_jobs WHERE id = 3 AND status = 'pending' AND "
                       "available_at = datetime(updated_at, '+1 seconds')"),
            1);
  EXPECT_EQ(call_text("mark_post_commit_job_failed", R"({"id":3,"error":"x","maxAttempts":1})"), "null");
  EXPECT_EQ(text_of_sql("SELECT group_concat(id || ':' || status, ' ') FROM (SELECT id, status FROM sale_post_commit_jobs ORDER BY id)"),
            "1:dead 2:done 3:dead");
  EXPECT_EQ(call_text("list_pending_post_commit_jobs"), "[]");
}

}  // namespace
}  // namespace pos::checkout
