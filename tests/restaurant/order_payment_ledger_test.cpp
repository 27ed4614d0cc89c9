// The payment ledger through its commands: captures, reversals and refunds
// only ever add rows, and the order's paid total, balance and payment status
// follow the rows after every write.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "json/writer.hpp"
#include "order_money_test_support.hpp"
#include "restaurant/order_payment_status.hpp"

namespace pos::restaurant {
namespace {

class PaymentLedger : public test::OrderMoneyTest {
 protected:
  void SetUp() override {
    OrderMoneyTest::SetUp();
    manager_ = sign_in("Mona", "manager");
  }

  std::int64_t unpaid_order(std::int64_t total, std::optional<std::int64_t> table = std::nullopt) {
    return add_order({.table_id = table, .total_cents = total, .balance_cents = total});
  }

  std::string pay(std::int64_t order, std::int64_t amount, const std::string& extra = "",
                  const std::string& method = "cash") {
    return call_text("restaurant_apply_payment", R"({"orderId":)" + std::to_string(order) + R"(,"method":")" +
                                                     method + R"(","amountCents":)" + std::to_string(amount) +
                                                     extra + "}");
  }

  std::string reverse(std::int64_t order, std::int64_t payment, const std::string& extra = "") {
    return call_text("restaurant_reverse_payment", R"({"orderId":)" + std::to_string(order) +
                                                       R"(,"paymentId":)" + std::to_string(payment) + extra + "}");
  }

  std::string refund(std::int64_t order, const std::string& lines, const std::string& reason = "wrong dish") {
    return call_text("restaurant_refund_order", R"({"orderId":)" + std::to_string(order) + R"(,"refundLines":)" +
                                                    lines + R"(,"reason":")" + reason + R"("})");
  }

  std::string list(std::int64_t order) {
    return call_text("restaurant_list_payments", R"({"orderId":)" + std::to_string(order) + "}");
  }

  static json::Value parsed(const std::string& text) {
    auto value = json::parse_json_value_text(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(json::Value());
  }
  // One member of an answered object as JSON text ("<missing>" when absent).
  static std::string field(const std::string& answer, std::string_view key) {
    const auto value = parsed(answer);
    const auto* member = value.get(key);
    return member ? json::json_value_to_text(*member) : "<missing>";
  }
  static std::int64_t id_of(const std::string& answer) { return parsed(answer).get("id")->get_i64().value_or(-1); }

  std::int64_t ledger_rows() { return count("restaurant_payments"); }
  std::int64_t events() { return count("restaurant_order_events"); }

  commands::SessionUser manager_;
};

TEST_F(PaymentLedger, CapturesCountTheAmountOnlyAndNeverPassTheTotal) {
  const auto order = unpaid_order(10000);

  // The tip rides on the row but never counts as paid.
  const auto first = pay(order, 4000, R"(,"tipCents":1000,"notes":"table 4")", "card");
  EXPECT_EQ(first, R"({"id":)" + std::to_string(id_of(first)) + R"(,"order_id":)" + std::to_string(order) +
                       R"(,"method":"card","amount_cents":4000,"tip_cents":1000,"change_cents":0,"gift_card_id":null,)"
                       R"("credit_customer_id":null,"split_payment_id":null,"captured_at":)" +
                       field(first, "captured_at") +
                       R"(,"voided_at":null,"reversal_of_payment_id":null,"actor_user_id":)" +
                       std::to_string(manager_.id) + R"(,"notes":"table 4"})");
  EXPECT_EQ(money_of(order), "0/10000/4000/6000 partial");
  EXPECT_EQ(last_payload(order, "payment_captured"),
            R"({"amount_cents":4000,"balance_cents":6000,"method":"card","new_status":"partial","paid_cents":4000,)"
            R"("payment_id":)" + std::to_string(id_of(first)) + R"(,"tip_cents":1000})");
  EXPECT_EQ(count("restaurant_order_events WHERE actor_user_id = " + std::to_string(manager_.id) +
                  " AND actor_role = 'manager' AND actor_name_at_event = 'Mona'"),
            1);

  // Cash over the balance is the balance as amount and the rest as change.
  const auto second = pay(order, 6000, R"(,"changeCents":500,"splitPaymentId":7)");
  EXPECT_EQ(field(second, "change_cents"), "500");
  EXPECT_EQ(field(second, "split_payment_id"), "7");
  EXPECT_EQ(money_of(order), "0/10000/10000/0 paid");

  // One cent more would be paid above the total: refused, nothing written.
  EXPECT_EQ(pay(order, 1), "ERR: lifecycle rejected payment: payment math inconsistent: " +
                               std::string(kOverpaymentMessage));
  EXPECT_EQ(ledger_rows(), 2);
  EXPECT_EQ(events(), 2);
  EXPECT_EQ(money_of(order), "0/10000/10000/0 paid");

  // A paid order whose total grew takes the difference.
  exec("UPDATE restaurant_orders SET total_cents = 12000 WHERE id = " + std::to_string(order));
  EXPECT_EQ(field(pay(order, 2000), "amount_cents"), "2000");
  EXPECT_EQ(money_of(order), "0/12000/12000/0 paid");
}

TEST_F(PaymentLedger, RefusedCapturesWriteNothing) {
  const auto open = unpaid_order(10000);
  const auto voided = add_order({.payment_status = "void", .total_cents = 10000});
  const auto refunded = add_order({.payment_status = "refunded", .total_cents = 10000});
  const auto cancelled = add_order({.total_cents = 10000, .deleted_at = "2026-03-01 09:00:00"});
  struct Case {
    std::int64_t order;
    std::string method;
    std::int64_t amount;
    std::string extra;
    std::string expected;
  };
  const Case cases[] = {
      {open, "Cash", 0, "", "ERR: invalid_payment_method"},  // the method is judged first
      {open, "cash", 0, "", "ERR: invalid_amount"},
      {open, "cash", -5, "", "ERR: invalid_amount"},
      // A stored balance cannot be taken without proof of it.
      {open, "gift_card", 1000, R"(,"giftCardId":1)", "ERR: stored_value_method_not_supported"},
      {open, "credit", 1000, R"(,"creditCustomerId":"12")", "ERR: stored_value_method_not_supported"},
      {voided, "cash", 1000, "", "ERR: order_already_settled"},
      {refunded, "cash", 1000, "", "ERR: order_already_settled"},
      {cancelled, "cash", 1000, "", "ERR: order_not_found"},
      {999, "cash", 1000, "", "ERR: order_not_found"},
      {open, "cash", 1000, R"(,"giftCardId":999)", "ERR: payment insert failed: FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(pay(c.order, c.amount, c.extra, c.method), c.expected) << c.method;
  EXPECT_EQ(ledger_rows(), 0);
  EXPECT_EQ(events(), 0);
  EXPECT_EQ(money_of(open), "0/10000/0/10000 unpaid");
}

TEST_F(PaymentLedger, CustomerReferenceReadsBackExactlyAsGiven) {
  const auto order = unpaid_order(100000);
  for (const std::string reference : {"007", "123", "1e3", "3.5", " 12", "C-42", ""}) {
    const auto answer = pay(order, 10, R"(,"creditCustomerId":")" + reference + R"(")", "house_account");
    EXPECT_EQ(field(answer, "credit_customer_id"), "\"" + reference + "\"") << answer;
  }
  // A plain text stays text and a plain number a number; only a reference the
  // column would change is kept as its bytes. One row was written for each.
  EXPECT_EQ(count("restaurant_payments WHERE credit_customer_id = 'C-42' AND typeof(credit_customer_id) = 'text'"),
            1);
  EXPECT_EQ(count("restaurant_payments WHERE credit_customer_id = 123"), 1);
  EXPECT_EQ(count("restaurant_payments WHERE typeof(credit_customer_id) = 'blob'"), 3);
  EXPECT_EQ(money_of(order), "0/100000/70/99930 partial");
  const auto rows = parsed(list(order));
  ASSERT_TRUE(rows.is_array());
  ASSERT_EQ(rows.as_array().size(), 7u);
  EXPECT_EQ(json::json_value_to_text(*rows.as_array()[0].get("credit_customer_id")), R"("007")");
  EXPECT_EQ(json::json_value_to_text(*rows.as_array()[5].get("credit_customer_id")), R"("C-42")");
  // A row an older version stored as a number reads as its decimal text.
  exec("UPDATE restaurant_payments SET credit_customer_id = 42 WHERE id = " +
       std::to_string(rows.as_array()[0].get("id")->get_i64().value_or(0)));
  EXPECT_EQ(json::json_value_to_text(*parsed(list(order)).as_array()[0].get("credit_customer_id")), R"("42")");
}

TEST_F(PaymentLedger, ReversalUndoesOnePaymentOnce) {
  const auto order = unpaid_order(10000);
  const auto other = unpaid_order(5000);
  const auto card = id_of(pay(order, 4000, "", "card"));
  const auto cash = id_of(pay(order, 6000));
  const auto foreign = id_of(pay(other, 1000));
  const auto before = list(order);

  const auto reversal = reverse(order, card, R"(,"reason":"charged twice")");
  EXPECT_EQ(field(reversal, "method"), R"("card")");
  EXPECT_EQ(field(reversal, "amount_cents"), "-4000");
  EXPECT_EQ(field(reversal, "tip_cents") + field(reversal, "change_cents"), "00");
  EXPECT_EQ(field(reversal, "reversal_of_payment_id"), std::to_string(card));
  EXPECT_EQ(field(reversal, "notes"), R"("charged twice")");
  EXPECT_EQ(money_of(order), "0/10000/6000/4000 partial");
  EXPECT_EQ(last_payload(order, "payment_reversed"),
            R"({"balance_cents":4000,"new_status":"partial","original_payment_id":)" + std::to_string(card) +
                R"(,"paid_cents_after":6000,"reason":"charged twice","reversal_id":)" +
                std::to_string(id_of(reversal)) + R"(,"reversed_amount_cents":4000})");

  const auto rows = ledger_rows();
  EXPECT_EQ(reverse(order, card), "ERR: payment_already_reversed");
  EXPECT_EQ(reverse(order, id_of(reversal)), "ERR: payment_already_reversed");
  EXPECT_EQ(reverse(order, foreign), "ERR: payment_not_found");
  EXPECT_EQ(reverse(999, cash), "ERR: order_not_found");
  EXPECT_EQ(ledger_rows(), rows);

  // Reversing the last payment without a reason leaves nothing paid.
  EXPECT_EQ(field(reverse(order, cash), "notes"), "null");
  EXPECT_EQ(money_of(order), "0/10000/0/10000 unpaid");
  EXPECT_EQ(last_payload(order, "payment_reversed").find(R"("reason":null)") != std::string::npos, true);

  // The ledger only grew: the first rows read as they did, the reversals follow.
  const auto after = parsed(list(order)).as_array();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(json::json_value_to_text(json::Value(json::Array(after.begin(), after.begin() + 2))),
            json::json_value_to_text(parsed(before)));
  EXPECT_EQ(json::json_value_to_text(*after[3].get("amount_cents")), "-6000");
}

TEST_F(PaymentLedger, RefundsWriteCashRowsAndFollowTheLedger) {
  const auto order = unpaid_order(10000);
  const auto payment = id_of(pay(order, 10000));

  const auto first = refund(order, R"([{"item_id":12,"quantity":2,"refund_amount_cents":3000}])");
  const auto rows = parsed(first);
  ASSERT_TRUE(rows.is_array()) << first;
  ASSERT_EQ(rows.as_array().size(), 1u);
  EXPECT_EQ(json::json_value_to_text(*rows.as_array()[0].get("method")), R"("cash")");
  EXPECT_EQ(json::json_value_to_text(*rows.as_array()[0].get("amount_cents")), "-3000");
  EXPECT_EQ(json::json_value_to_text(*rows.as_array()[0].get("notes")), R"("refund item_id=12 qty=2: wrong dish")");
  EXPECT_EQ(money_of(order), "0/10000/7000/3000 paid");
  EXPECT_EQ(last_payload(order, "refund_issued"),
            R"({"new_status":"paid","paid_cents_after":7000,"reason":"wrong dish",)"
            R"("refund_lines":[{"item_id":12,"quantity":2,"refund_amount_cents":3000}],"total_refund_cents":3000})");

  EXPECT_EQ(refund(order, R"([{"item_id":1,"quantity":1,"refund_amount_cents":7001}])"), "ERR: refund_exceeds_paid");
  refund(order, R"([{"item_id":1,"quantity":1,"refund_amount_cents":7000}])");
  EXPECT_EQ(money_of(order), "0/10000/0/10000 refunded");

  // Nothing more moves on a refunded order.
  const auto written = ledger_rows();
  EXPECT_EQ(reverse(order, payment),
            "ERR: lifecycle rejected reversal: illegal transition from refunded via event PaymentReversed");
  EXPECT_EQ(pay(order, 100), "ERR: order_already_settled");
  EXPECT_EQ(refund(order, R"([{"item_id":1,"quantity":1,"refund_amount_cents":1}])"), "ERR: order_not_paid");
  EXPECT_EQ(ledger_rows(), written);
}

TEST_F(PaymentLedger, RefundLinesAreJudgedBySumAndPartPaidOrdersStayPartPaid) {
  const auto part_paid = unpaid_order(10000);
  pay(part_paid, 4000);
  refund(part_paid, R"([{"item_id":1,"quantity":1,"refund_amount_cents":1000}])");
  EXPECT_EQ(money_of(part_paid), "0/10000/3000/7000 partial");

  // Lines of 6000 and -1000 sum to 5000: two rows of opposite sign.
  const auto paid = unpaid_order(10000);
  pay(paid, 10000);
  const auto rows = parsed(refund(paid, R"([{"item_id":1,"quantity":1,"refund_amount_cents":6000},)"
                                        R"({"item_id":2,"quantity":1,"refund_amount_cents":-1000}])"));
  ASSERT_EQ(rows.as_array().size(), 2u);
  EXPECT_EQ(json::json_value_to_text(*rows.as_array()[0].get("amount_cents")), "-6000");
  EXPECT_EQ(json::json_value_to_text(*rows.as_array()[1].get("amount_cents")), "1000");
  EXPECT_EQ(money_of(paid), "0/10000/5000/5000 paid");

  // A refund row is a live row like any other and can be reversed once.
  const auto back = reverse(paid, rows.as_array()[0].get("id")->get_i64().value_or(0));
  EXPECT_EQ(field(back, "amount_cents") + " " + field(back, "method"), R"(6000 "cash")");
  EXPECT_EQ(money_of(paid), "0/10000/11000/0 paid");

  const auto unpaid = unpaid_order(10000);
  const auto written = ledger_rows();
  EXPECT_EQ(refund(paid, "[]"), "ERR: refund_lines must not be empty");
  EXPECT_EQ(refund(paid, R"([{"item_id":1,"quantity":1,"refund_amount_cents":1000},)"
                         R"({"item_id":2,"quantity":1,"refund_amount_cents":-1000}])"),
            "ERR: invalid_amount");
  EXPECT_EQ(refund(paid, R"([{"item_id":1,"quantity":1,"refund_amount_cents":-9223372036854775808},)"
                         R"({"item_id":2,"quantity":1,"refund_amount_cents":9223372036854775807},)"
                         R"({"item_id":3,"quantity":1,"refund_amount_cents":2}])"),
            "ERR: invalid_amount");
  EXPECT_EQ(refund(unpaid, R"([{"item_id":1,"quantity":1,"refund_amount_cents":1}])"), "ERR: order_not_paid");
  EXPECT_EQ(ledger_rows(), written);
}

TEST_F(PaymentLedger, AFailedWriteRollsEverythingBack) {
  // Reversing the paid order of table 5 would make it active again while a
  // newer order holds the table: the order update fails and nothing stays.
  const auto floor = insert_floor();
  const auto table = insert_table(floor, 5);
  const auto older = unpaid_order(10000, table);
  const auto payment = id_of(pay(older, 10000));
  unpaid_order(3000, table);
  const auto rows = ledger_rows();
  const auto logged = events();

  const auto answer = reverse(older, payment);
  EXPECT_EQ(answer.rfind("ERR: order update failed: UNIQUE constraint failed", 0), 0u) << answer;
  EXPECT_EQ(ledger_rows(), rows);
  EXPECT_EQ(events(), logged);
  EXPECT_EQ(money_of(older), "0/10000/10000/0 paid");

  // A COMMIT that fails (here a reference checked only at commit, broken by
  // every new ledger row) is rolled back, and the connection is free after.
  const auto other = unpaid_order(5000);
  exec("CREATE TEMP TABLE commit_parent (id INTEGER PRIMARY KEY);"
       "CREATE TEMP TABLE commit_child (parent_id INTEGER REFERENCES commit_parent(id) DEFERRABLE INITIALLY DEFERRED);"
       "CREATE TEMP TRIGGER break_commit AFTER INSERT ON main.restaurant_payments "
       "BEGIN INSERT INTO commit_child VALUES (NEW.id); END;");
  EXPECT_EQ(pay(other, 1000), "ERR: commit failed: FOREIGN KEY constraint failed");
  EXPECT_EQ(ledger_rows(), rows);
  EXPECT_EQ(events(), logged);
  EXPECT_EQ(money_of(other), "0/5000/0/5000 unpaid");
  exec("DROP TRIGGER break_commit");
  EXPECT_EQ(field(pay(other, 1000), "amount_cents"), "1000");
}

TEST_F(PaymentLedger, GuardsComeAfterTheArgumentsAndRefundsNeedTheRefundKey) {
  const auto order = unpaid_order(10000);
  session_.clear();
  EXPECT_EQ(call_text("restaurant_apply_payment", R"({"method":"cash","amountCents":1})").rfind("ERR: invalid args `orderId`", 0), 0u);
  EXPECT_EQ(pay(order, 100, R"(,"creditCustomerId":42)", "house_account").rfind("ERR: invalid args `creditCustomerId`", 0), 0u);
  EXPECT_EQ(refund(order, R"([{"item_id":1,"refund_amount_cents":1}])").rfind("ERR: invalid args `refundLines`", 0), 0u);
  EXPECT_EQ(list(order), "ERR: Authentication required");
  EXPECT_EQ(denied_rows(), 0);

  sign_in("Chadi", "cashier");
  const auto payment = id_of(pay(order, 10000));
  EXPECT_EQ(reverse(order, payment), "ERR: Permission denied: restaurant.refund");
  EXPECT_EQ(refund(order, "[]"), "ERR: Permission denied: restaurant.refund");
  EXPECT_EQ(denied_rows(), 2);
  EXPECT_EQ(parsed(list(order)).as_array().size(), 1u);
  EXPECT_EQ(list(999), "[]");
}

}  // namespace
}  // namespace pos::restaurant
