// The tenders of a sale: split payments and the settled payment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::checkout {

// PLACEHOLDERS: the tender stages fill in the records' fields and declarations.
struct SplitPaymentAllocation {
  friend bool operator==(const SplitPaymentAllocation&, const SplitPaymentAllocation&) = default;
};
// A split tender after validation, in cents.
struct ValidatedSplit {};

// What the single-tender rule settles: method, amount received (units and
// cents, either possibly absent) and change.
struct SettledPayment {
  std::string method;
  std::optional<double> amount_received;
  std::optional<std::int64_t> amount_received_cents;
  double change_given = 0.0;
  std::int64_t change_given_cents = 0;
};

}  // namespace pos::checkout
