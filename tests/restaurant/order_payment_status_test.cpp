// The one rule that moves an order's payment status after a ledger write.
#include <gtest/gtest.h>

#include <string>

#include "restaurant/order_payment_status.hpp"

namespace pos::restaurant {
namespace {

using S = RestaurantPaymentStatus;

// The outcome as one text: the new status, or "ERR " + the refusal.
std::string outcome(S current, const PaymentLifecycleEvent& event) {
  const auto next = next_payment_status(current, event);
  return next ? std::string(payment_status_text(*next)) : "ERR " + next.error().message;
}

TEST(PaymentStatusRule, MovesOrRefusesByStatusEventAndNumbers) {
  const std::string over = "ERR payment math inconsistent: " + std::string(kOverpaymentMessage);
  struct Case {
    S current;
    PaymentLifecycleEvent event;
    std::string expected;
  };
  const Case cases[] = {
      // Captures derive the status from the numbers; paid can never pass the total.
      {S::Unpaid, PaymentCaptured{4000, 10000}, "partial"},
      {S::Partial, PaymentCaptured{10000, 10000}, "paid"},
      {S::Paid, PaymentCaptured{10000, 12000}, "partial"},
      {S::Unpaid, PaymentCaptured{0, 0}, "unpaid"},
      {S::Paid, PaymentCaptured{10001, 10000}, over},
      {S::Void, PaymentCaptured{10001, 10000}, over},  // numbers are judged first
      {S::Unpaid, PaymentCaptured{-1, 10000}, "ERR payment math inconsistent: negative cents"},
      {S::Unpaid, PaymentCaptured{0, -1}, "ERR payment math inconsistent: negative cents"},
      {S::Void, PaymentCaptured{100, 1000}, "ERR illegal transition from void via event PaymentCaptured"},
      {S::Refunded, PaymentCaptured{100, 1000}, "ERR illegal transition from refunded via event PaymentCaptured"},
      // Reversals: only from a status that holds money; paid is not compared with the total.
      {S::Paid, PaymentReversed{0, 10000}, "unpaid"},
      {S::Paid, PaymentReversed{6000, 10000}, "partial"},
      {S::Partial, PaymentReversed{13000, 10000}, "paid"},
      {S::Unpaid, PaymentReversed{0, 10000}, "ERR illegal transition from unpaid via event PaymentReversed"},
      {S::Refunded, PaymentReversed{0, 10000}, "ERR illegal transition from refunded via event PaymentReversed"},
      {S::Paid, PaymentReversed{-5, 10000}, "ERR payment math inconsistent: negative paid_cents_after"},
      {S::Paid, PaymentReversed{5, -1}, "ERR payment math inconsistent: negative total_cents"},
      // Refunds: nothing left is refunded; something left keeps the status it had.
      {S::Paid, RefundIssued{0}, "refunded"},
      {S::Partial, RefundIssued{0}, "refunded"},
      {S::Paid, RefundIssued{7000}, "paid"},
      {S::Partial, RefundIssued{1000}, "partial"},
      {S::Unpaid, RefundIssued{0}, "ERR illegal transition from unpaid via event RefundIssued"},
      {S::Refunded, RefundIssued{0}, "ERR illegal transition from refunded via event RefundIssued"},
      {S::Paid, RefundIssued{-1}, "ERR payment math inconsistent: negative paid_cents_after"},
      // Voiding an unpaid order is the one road to "void".
      {S::Unpaid, VoidUnpaid{}, "void"},
      {S::Partial, VoidUnpaid{}, "ERR illegal transition from partial via event VoidUnpaid"},
      {S::Void, VoidUnpaid{}, "ERR illegal transition from void via event VoidUnpaid"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(c.current, c.event), c.expected)
        << payment_status_text(c.current) << " via " << payment_event_name(c.event);
}

TEST(PaymentStatusRule, StatusTextsMatchExactly) {
  for (const auto* text : {"unpaid", "partial", "paid", "void", "refunded"}) {
    const auto parsed = parse_payment_status(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(payment_status_text(*parsed), text);
  }
  for (const auto* text : {"Paid", " paid", "paid ", "", "settled"}) EXPECT_FALSE(parse_payment_status(text)) << text;
}

}  // namespace
}  // namespace pos::restaurant
