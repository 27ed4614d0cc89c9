// Small pieces the order operations share: payload values and money sums
// (held at the 64-bit limits through base/saturating.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/saturating.hpp"
#include "json/value.hpp"

namespace pos::restaurant {

// null for none, else the value.
template <class T>
json::Value json_or_null(const std::optional<T>& value) {
  return value ? json::Value(*value) : json::Value();
}

// What is still due: total minus paid, never below 0.
inline std::int64_t balance_due(std::int64_t total_cents, std::int64_t paid_cents) {
  const std::int64_t balance = saturating_sub(total_cents, paid_cents);
  return balance > 0 ? balance : 0;
}

// The payment status that what was paid makes of a total: "unpaid" when
// nothing is paid, "partial" while something is still due, else "paid".
inline std::string_view derived_payment_status(std::int64_t total_cents, std::int64_t paid_cents) {
  if (paid_cents <= 0) return "unpaid";
  return saturating_sub(total_cents, paid_cents) > 0 ? "partial" : "paid";
}

// The statuses that follow the money when a total changes; "void" and
// "refunded" are final and stay.
inline bool payment_status_follows_total(std::string_view status) {
  return status == "unpaid" || status == "partial" || status == "paid";
}

}  // namespace pos::restaurant
