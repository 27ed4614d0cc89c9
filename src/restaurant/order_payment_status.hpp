// The payment status of a restaurant order and the one rule that moves it.
// Every write to the payment ledger asks `next_payment_status` what the
// order's status becomes; the rule is pure and touches nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pos::restaurant {

enum class RestaurantPaymentStatus { Unpaid, Partial, Paid, Void, Refunded };

// The stored text ("unpaid", "partial", "paid", "void", "refunded").
std::string_view payment_status_text(RestaurantPaymentStatus status);
// Exact byte match with one of the five texts; anything else is none.
std::optional<RestaurantPaymentStatus> parse_payment_status(std::string_view text);

// What happened to the order's money. `paid_cents_after` is the ledger's paid
// total after the write; `total_cents` the order total.
struct PaymentCaptured {
  std::int64_t paid_cents_after = 0;
  std::int64_t total_cents = 0;
};
struct PaymentReversed {
  std::int64_t paid_cents_after = 0;
  std::int64_t total_cents = 0;
};
struct RefundIssued {
  std::int64_t paid_cents_after = 0;
};
struct VoidUnpaid {};
using PaymentLifecycleEvent = std::variant<PaymentCaptured, PaymentReversed, RefundIssued, VoidUnpaid>;

// "PaymentCaptured", "PaymentReversed", "RefundIssued", "VoidUnpaid".
std::string_view payment_event_name(const PaymentLifecycleEvent& event);

// A refusal of the rule: a status the event may not leave, or numbers that
// cannot be right. `message` is the whole text.
struct PaymentLifecycleError {
  enum class Form { IllegalTransition, InconsistentNumbers };
  Form form = Form::IllegalTransition;
  std::string message;

  friend bool operator==(const PaymentLifecycleError&, const PaymentLifecycleError&) = default;
};

inline constexpr std::string_view kOverpaymentMessage =
    "paid > total \u2014 overpayment must be represented as change_cents, not as paid_cents";

// Captures and reversals derive the status from the numbers (nothing paid:
// unpaid; less than the total: partial; otherwise paid). A refund keeps the
// order's status while anything stays paid (a part-paid order stays part
// paid) and makes it refunded when nothing does.
std::expected<RestaurantPaymentStatus, PaymentLifecycleError> next_payment_status(
    RestaurantPaymentStatus current, const PaymentLifecycleEvent& event);

}  // namespace pos::restaurant
