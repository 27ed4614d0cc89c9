#include "restaurant/order_payment_status.hpp"

#include <array>
#include <utility>

namespace pos::restaurant {
namespace {

constexpr std::array<std::pair<RestaurantPaymentStatus, std::string_view>, 5> kStatuses{{
    {RestaurantPaymentStatus::Unpaid, "unpaid"},
    {RestaurantPaymentStatus::Partial, "partial"},
    {RestaurantPaymentStatus::Paid, "paid"},
    {RestaurantPaymentStatus::Void, "void"},
    {RestaurantPaymentStatus::Refunded, "refunded"},
}};

using Outcome = std::expected<RestaurantPaymentStatus, PaymentLifecycleError>;

std::unexpected<PaymentLifecycleError> inconsistent(std::string_view message) {
  return std::unexpected(PaymentLifecycleError{PaymentLifecycleError::Form::InconsistentNumbers,
                                               "payment math inconsistent: " + std::string(message)});
}

std::unexpected<PaymentLifecycleError> illegal(RestaurantPaymentStatus from, const PaymentLifecycleEvent& event) {
  return std::unexpected(PaymentLifecycleError{
      PaymentLifecycleError::Form::IllegalTransition,
      "illegal transition from " + std::string(payment_status_text(from)) + " via event " +
          std::string(payment_event_name(event))});
}

RestaurantPaymentStatus derived(std::int64_t paid, std::int64_t total) {
  if (paid <= 0) return RestaurantPaymentStatus::Unpaid;
  if (paid < total) return RestaurantPaymentStatus::Partial;
  return RestaurantPaymentStatus::Paid;
}

bool holds_money(RestaurantPaymentStatus status) {
  return status == RestaurantPaymentStatus::Partial || status == RestaurantPaymentStatus::Paid;
}

}  // namespace

std::string_view payment_status_text(RestaurantPaymentStatus status) {
  for (const auto& [value, text] : kStatuses)
    if (value == status) return text;
  return "unpaid";
}

std::optional<RestaurantPaymentStatus> parse_payment_status(std::string_view text) {
  for (const auto& [value, name] : kStatuses)
    if (name == text) return value;
  return std::nullopt;
}

std::string_view payment_event_name(const PaymentLifecycleEvent& event) {
  constexpr std::array<std::string_view, 4> kNames{"PaymentCaptured", "PaymentReversed", "RefundIssued",
                                                   "VoidUnpaid"};
  return kNames[event.index()];
}

Outcome next_payment_status(RestaurantPaymentStatus current, const PaymentLifecycleEvent& event) {
  if (const auto* e = std::get_if<PaymentCaptured>(&event)) {
    if (e->paid_cents_after < 0 || e->total_cents < 0) return inconsistent("negative cents");
    if (e->paid_cents_after > e->total_cents) return inconsistent(kOverpaymentMessage);
    if (current == RestaurantPaymentStatus::Void || current == RestaurantPaymentStatus::Refunded)
      return illegal(current, event);
    return derived(e->paid_cents_after, e->total_cents);
  }
  if (const auto* e = std::get_if<PaymentReversed>(&event)) {
    if (e->paid_cents_after < 0) return inconsistent("negative paid_cents_after");
    if (e->total_cents < 0) return inconsistent("negative total_cents");
    if (!holds_money(current)) return illegal(current, event);
    return derived(e->paid_cents_after, e->total_cents);
  }
  if (const auto* e = std::get_if<RefundIssued>(&event)) {
    if (e->paid_cents_after < 0) return inconsistent("negative paid_cents_after");
    if (!holds_money(current)) return illegal(current, event);
    return e->paid_cents_after == 0 ? RestaurantPaymentStatus::Refunded : current;
  }
  if (current != RestaurantPaymentStatus::Unpaid) return illegal(current, event);
  return RestaurantPaymentStatus::Void;
}

}  // namespace pos::restaurant
